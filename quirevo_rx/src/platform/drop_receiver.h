#pragma once

#include <QObject>
#include <QStringList>

#include "plugin_registry.h"

namespace quirevo {

// Files dropped on the window, as local paths. Files opened with the program (its command line,
// a later start) come the same way; they wait until a job list listens.
class DropReceiver : public QObject, public Plugin {
    Q_OBJECT

public:
    void open(const QStringList& paths);
    // Emits the opened files that no one took yet; call once the listener is connected.
    void deliverPending();

signals:
    void filesDropped(const QStringList& paths);

private:
    bool isListenedTo() const;

    QStringList m_pending;
};

} // namespace quirevo
