#pragma once

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "preview_events.h"
#include "preview_state.h"

namespace quirevo {

class Clock;

// Fetches the images of a job's first pages (at most 4), once per job and run.
class PreviewBloc final : public LogicUnit<PreviewEvent, PreviewState::Ptr> {
    Q_OBJECT

public:
    static constexpr int kMaxPages = 4;

    // `clock` gives the time of the price estimate that the event's log line shows.
    PreviewBloc(Backend& backend, Clock& clock);

    void onStart(const QString& token);
    void onGetPreview(const Job& job);

protected:
    QCoro::Task<> handle(PreviewEvent event) override;
    // With the job's price estimate at the clock's time.
    QString eventText(const PreviewEvent& event) const override;

private:
    ~PreviewBloc() override = default; // see LogicUnitBase

    QCoro::Task<> fetchSet(const Job& job);
    QCoro::Task<QByteArray> _getPreview(qint64 jobId, int page);

    ApiCaller m_api;
    Clock& m_clock;
    std::shared_ptr<PreviewSetList> m_sets = std::make_shared<PreviewSetList>();
};

} // namespace quirevo
