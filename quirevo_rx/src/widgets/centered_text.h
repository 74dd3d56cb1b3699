#pragma once

#include <QLabel>

namespace quirevo {

// A text in the middle of its space, 40 pixels clear of either side.
class CenteredText final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenteredText)

public:
    explicit CenteredText(const QString& text, QWidget* parent = nullptr);
};

} // namespace quirevo
