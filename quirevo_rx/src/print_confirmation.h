#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "app_scope.h"
#include "models/job.h"

class QWidget;

namespace quirevo {

// Confirms every print the service took, wherever it was started (the job, the list, the scan
// and copy lists), with the document, the printer and its price, at the lower edge of the window
// while the window shows. A hidden window leaves it to the desktop notice.
class PrintConfirmation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintConfirmation)

public:
    static constexpr std::chrono::seconds kMessageTime{4};

    // Where the message goes: the window that shows the session's messages, or none.
    using MessagePlace = std::function<QWidget*()>;

    PrintConfirmation(const AppScope& app, const SessionUnits& units, MessagePlace messages, QObject* parent = nullptr);

    static QString text(const Job& job, const QString& deviceId, qint64 cents);

private:
    void onPrinted(const Job& job, const QString& deviceId);

    const AppScope& m_app;
    MessagePlace m_messages;
};

} // namespace quirevo
