#pragma once

#include <QStackedWidget>

namespace quirevo {

// A stack of pages: the top one is shown, covered pages stay alive until they are popped.
class Navigator final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget* parent = nullptr);

    // Takes ownership and shows the page on top.
    void push(QWidget* page);
    // Removes the top page unless it is the first; false when there was nothing to remove.
    bool pop();
    // Removes every page above the first.
    void popToFirst();
    int depth() const { return count(); }
    QWidget* top() const { return currentWidget(); }

    // The nearest navigator that holds `widget`, or null.
    static Navigator* of(const QWidget* widget);

signals:
    void topChanged(QWidget* page);
};

} // namespace quirevo
