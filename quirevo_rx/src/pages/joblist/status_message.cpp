#include "status_message.h"

#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void showStatusMessage(QWidget* where, Clock& clock, const QString& message, int status) {
    if (!message.isEmpty()) {
        showSnackBar(where, clock, message + u" ("_s + QString::number(status) + u")"_s, kStatusMessageTime);
    }
}

} // namespace quirevo
