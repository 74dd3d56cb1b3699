#pragma once

#include <QObject>
#include <QStringList>

#include "plugin_registry.h"

namespace quirevo {

// Texts and files that other apps share with this one (phones). A receiver delivers what was
// shared before the program started as soon as someone listens, and then resets its channel.
class ShareReceiver : public QObject, public Plugin {
    Q_OBJECT

public:
    enum class Channel { Text, Image, DataStream };

    // Emits what arrived before anyone listened; call once the listener is connected.
    virtual void deliverPending() = 0;

signals:
    void textShared(const QString& text);
    void filesShared(const QStringList& paths);
    void failed(quirevo::ShareReceiver::Channel channel, const QString& error);
};

} // namespace quirevo
