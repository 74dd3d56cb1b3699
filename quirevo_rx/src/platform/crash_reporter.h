#pragma once

#include <QString>
#include <QVariantMap>

#include "plugin_registry.h"

namespace quirevo {

// Records errors that nothing handled and fatal signals, with the context they happened in.
class CrashReporter : public Plugin {
public:
    // Installs the handlers; sends reports left by earlier runs when an endpoint is set.
    virtual void start(const QString& endpoint, const QString& release) = 0;
    virtual void setContext(const QString& key, const QVariantMap& values) = 0;
    virtual void recordNavigation(const QString& route) = 0;
    virtual void reportError(const QString& source, const QString& error, const QString& stackTrace) = 0;
};

} // namespace quirevo
