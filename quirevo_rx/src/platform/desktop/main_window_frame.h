#pragma once

#include <QPointer>

#include "platform/window_frame.h"

class QWidget;

namespace quirevo {

class MainWindowFrame final : public WindowFrame {
public:
    explicit MainWindowFrame(QWidget& window);

    void setTitle(const QString& title) override;
    void setMinimumSize(QSize size) override;
    void setSize(QSize size) override;
    void center() override;
    void show() override;
    void showFor(const ActivationTokens& tokens) override;
    void hide() override;
    void close() override;

private:
    QPointer<QWidget> m_window;
};

} // namespace quirevo
