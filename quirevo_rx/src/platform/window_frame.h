#pragma once

#include <QSize>
#include <QString>

#include "activation_tokens.h"
#include "plugin_registry.h"

namespace quirevo {

// The desktop window around the app.
class WindowFrame : public Plugin {
public:
    virtual void setTitle(const QString& title) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setSize(QSize size) = 0;
    virtual void center() = 0;
    virtual void show() = 0;
    // Shown at the request of a later start, with what that start was given to come forward by.
    virtual void showFor(const ActivationTokens& tokens) {
        Q_UNUSED(tokens);
        show();
    }
    virtual void hide() = 0;
    // Closing the main window ends the program.
    virtual void close() = 0;
};

} // namespace quirevo
