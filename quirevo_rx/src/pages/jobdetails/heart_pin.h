#pragma once

#include <QToolButton>

#include "joblist/joblist_state.h"

namespace quirevo {

class JoblistBloc;
class ThemeBloc;

// The keep mark of one job: a filled heart while the job is kept, an outlined one otherwise.
// Pressing it inverts the job's keep option.
class HeartPin final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeartPin)

public:
    HeartPin(JoblistBloc& jobs, const ThemeBloc& theme, qint64 id, QWidget* parent = nullptr);

    bool isKept() const { return m_kept; }

private:
    void draw(const JoblistState::Ptr& state);
    void showKept();
    void toggle();

    JoblistBloc& m_jobs;
    const ThemeBloc& m_theme;
    qint64 m_id;
    bool m_kept = false;
    std::optional<JobOptions> m_options; // of the job last found; none until then
};

} // namespace quirevo
