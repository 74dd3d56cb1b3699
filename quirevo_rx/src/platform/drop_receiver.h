#pragma once

#include <QObject>
#include <QStringList>

#include "plugin_registry.h"

namespace quirevo {

// Files dropped on the window, as local paths.
class DropReceiver : public QObject, public Plugin {
    Q_OBJECT

signals:
    void filesDropped(const QStringList& paths);
};

} // namespace quirevo
