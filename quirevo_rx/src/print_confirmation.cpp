#include "print_confirmation.h"

#include <QWidget>

#include "common/clock.h"
#include "joblist/joblist_bloc.h"
#include "pages/joblist/job_texts.h"
#include "widgets/snack_bar.h"

namespace quirevo {

PrintConfirmation::PrintConfirmation(const AppScope& app, const SessionUnits& units, MessagePlace messages,
                                     QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_messages(std::move(messages)) {
    connect(&units.joblist, &JoblistBloc::printed, this, &PrintConfirmation::onPrinted);
}

QString PrintConfirmation::text(const Job& job, const QString& deviceId, qint64 cents) {
    return tr("„%1“ wird an Drucker %2 gedruckt: %3").arg(jobTitle(job), deviceId, euroText(cents));
}

void PrintConfirmation::onPrinted(const Job& job, const QString& deviceId) {
    QWidget* window = m_messages ? m_messages() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized()) {
        return;
    }
    showSnackBar(window, m_app.clock, text(job, deviceId, job.priceEstimation(m_app.clock.now())), kMessageTime);
}

} // namespace quirevo
