#include "navigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

#include "back_handler.h"

namespace quirevo {

namespace {

// The mouse's back button anywhere in the navigator's window, before the widget under the
// pointer (a text field takes every button for itself).
class MouseBackButton final : public QObject {
public:
    explicit MouseBackButton(Navigator& navigator)
        : QObject(&navigator)
        , m_navigator(navigator) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Like a window shortcut: not while a pop-up or a dialog is in front.
        if (!widget || widget->window() != m_navigator.window() || !m_navigator.isVisible() ||
            QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
            return false;
        }
        m_navigator.goBack();
        return true;
    }

private:
    Navigator& m_navigator;
};

} // namespace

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

bool Navigator::goBack() {
    if (auto* handler = dynamic_cast<BackHandler*>(top()); handler && handler->onBack()) {
        return true;
    }
    return pop();
}

void Navigator::takeWindowBack() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Back);
    if (!keys.contains(QKeySequence(Qt::Key_Back))) {
        keys.append(QKeySequence(Qt::Key_Back));
    }
    // A window shortcut: it reaches the navigator before the focused widget sees the key.
    auto* shortcut = new QShortcut(this);
    shortcut->setObjectName(QStringLiteral("windowBack"));
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &Navigator::goBack);
    new MouseBackButton(*this);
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
