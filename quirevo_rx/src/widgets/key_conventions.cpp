#include "key_conventions.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace quirevo {

namespace {

// Push and tool buttons and the program's own (a list entry, the credit). A check box, a switch
// or a radio button is a field, where Enter gives a dialog's default.
QAbstractButton* commandButton(QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) || !button->isEnabled()) {
        return nullptr;
    }
    return button;
}

bool isEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isSpace(const QKeyEvent& key) {
    return key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier;
}

class KeyConventions final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted here, the key goes to the focus as a key press instead of to a shortcut.
            auto& key = static_cast<QKeyEvent&>(*event);
            const bool popupEscape = key.key() == Qt::Key_Escape && QApplication::activePopupWidget();
            if (popupEscape || ((isEnter(key) || isSpace(key)) && commandButton(watched))) {
                key.accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            // A button that answers Enter itself keeps the key; one that leaves it to its parents
            // (a tool button, or a push button outside a dialog) is pressed by it here, before a
            // dialog would press its default.
            auto& key = static_cast<QKeyEvent&>(*event);
            auto* receiver = qobject_cast<QWidget*>(watched);
            QAbstractButton* button = commandButton(QApplication::focusWidget());
            if (isEnter(key) && button && receiver && receiver != button && receiver->isAncestorOf(button)) {
                // A held key answers once: a second top-up or print must not follow by itself.
                if (!key.isAutoRepeat()) {
                    button->click();
                }
                key.accept();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void installKeyConventions() {
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app) {
        return;
    }
    installed = new KeyConventions(app);
    app->installEventFilter(installed);
}

} // namespace quirevo
