#pragma once

#include <QObject>
#include <functional>

class QDialog;

namespace quirevo {

// Keeps a dialog open while what it sent is on its way: leaving would hide whether it worked.
// Escape and the window's close button do nothing meanwhile; the program may still close it (a
// login that ended elsewhere).
class WaitingDialogGuard final : public QObject {
public:
    WaitingDialogGuard(QDialog& dialog, std::function<bool()> waiting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_waiting;
};

} // namespace quirevo
