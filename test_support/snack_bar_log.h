#pragma once

#include <QChildEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <algorithm>
#include <chrono>

#include "widgets/snack_bar.h"

namespace quirevo::test {

// Records every transient message shown in a window, in order, even those a newer one replaced.
class SnackBarLog final : public QObject {
public:
    struct Entry {
        QString text;
        std::chrono::milliseconds duration;
        QString action; // empty without an action
        QPointer<SnackBar> bar;
    };

    explicit SnackBarLog(QWidget& window) { window.installEventFilter(this); }

    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const {
        QStringList result;
        for (const Entry& entry : m_entries) {
            result.append(entry.text);
        }
        return result;
    }
    void clear() { m_entries.clear(); }

protected:
    // A message is polished when it is shown, once it is complete.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished) {
            auto* bar = qobject_cast<SnackBar*>(static_cast<QChildEvent*>(event)->child());
            // Compared through guarded pointers: a new message may take a deleted one's address.
            const bool seen =
                std::any_of(m_entries.begin(), m_entries.end(), [bar](const Entry& entry) { return entry.bar == bar; });
            if (bar && !seen) {
                m_entries.append(Entry{bar->text(), bar->duration(),
                                       bar->actionButton() ? bar->actionButton()->text() : QString(), bar});
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<Entry> m_entries;
};

} // namespace quirevo::test
