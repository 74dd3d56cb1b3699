#pragma once

#include <QPointer>

#include "platform/window_frame.h"

class QWidget;

namespace quirevo {

// The program's main window. Its minimum and size are those asked for where they fit on the
// screen, frame included; on a smaller screen it starts maximised with a minimum that fits.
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
    void fitToScreen();

    QPointer<QWidget> m_window;
    QSize m_wantedMinimum;
    QSize m_wantedSize;
    bool m_maximiseOnShow = false;
};

} // namespace quirevo
