/*
 * Keeps pages in push order, so the last index is the top, and reports the page now shown after
 * each push or pop.
 */
#include "navigator.h"

namespace quirevo {

Navigator::Navigator(QWidget* parent)
    : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit topChanged(page);
}

bool Navigator::pop() {
    if (count() <= 1) {
        return false;
    }
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    // Deferred because pop() can run inside a signal handler of the page or of one of its
    // children.
    page->deleteLater();
    setCurrentIndex(count() - 1);
    emit topChanged(currentWidget());
    return true;
}

void Navigator::popToFirst() {
    while (pop()) {
    }
}

Navigator* Navigator::of(const QWidget* widget) {
    // Starts at the parent, so a navigator passed in finds the one around it, not itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) {
            return navigator;
        }
    }
    return nullptr;
}

} // namespace quirevo
