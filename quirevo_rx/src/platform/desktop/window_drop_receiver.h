#pragma once

#include "platform/drop_receiver.h"

class QWidget;

namespace quirevo {

// Accepts local files dragged onto the window.
class WindowDropReceiver final : public DropReceiver {
    Q_OBJECT

public:
    explicit WindowDropReceiver(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quirevo
