#pragma once

#include <QWidget>

namespace quirevo {

// The app's icon, 30 pixels high, above a label.
class AppIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIcon)

public:
    explicit AppIcon(const QString& label, QWidget* parent = nullptr);
};

} // namespace quirevo
