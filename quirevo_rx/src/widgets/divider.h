#pragma once

#include <QWidget>

namespace quirevo {

// A one-pixel line in the palette's mid colour, so that it stays quiet in light and dark themes.
class Divider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Divider)

public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quirevo
