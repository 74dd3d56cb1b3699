#pragma once

#include <QWidget>

namespace quirevo {

// Stands in for a screen that is not built yet; says which route it is.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)

public:
    PlaceholderPage(const QString& route, const QString& screen, QWidget* parent = nullptr);
};

} // namespace quirevo
