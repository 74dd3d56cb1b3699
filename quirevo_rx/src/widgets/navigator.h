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
    // The back action: the top page may take it itself (BackHandler), otherwise the top page is
    // removed. False when nothing happened.
    bool goBack();
    // Makes this navigator answer the window's back action wherever the focus is: the desktop's
    // Back keys (Alt+Left), the Back key and the mouse's back button. For the window's outermost
    // navigator; they reach no widget of the window then (a tab bar would switch its tab).
    void takeWindowBack();
    int depth() const { return count(); }
    QWidget* top() const { return currentWidget(); }

    // The nearest navigator that holds `widget`, or null.
    static Navigator* of(const QWidget* widget);

signals:
    void topChanged(QWidget* page);
};

} // namespace quirevo
