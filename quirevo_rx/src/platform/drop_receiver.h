#pragma once

#include "plugin_registry.h"

#include <QObject>
#include <QStringList>

namespace quirevo {

// Files dropped on the window, as local paths.
class DropReceiver : public QObject, public Plugin {
    Q_OBJECT

signals:
    void filesDropped(const QStringList& paths);
};

} // namespace quirevo
