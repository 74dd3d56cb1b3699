#pragma once

#include "common/logic_unit.h"

namespace quirevo {

// Inline: the namespace only carries the meta-object that names the members.
inline namespace joblist_mode_meta {
Q_NAMESPACE

// The three lists of the job list screen; the position is also the index of its tab.
enum class JoblistMode { print, scan, copy };
Q_ENUM_NS(JoblistMode)

} // namespace joblist_mode_meta

QString toString(JoblistMode mode);

struct SwitchMode {
    JoblistMode mode = JoblistMode::print;
    QString toString() const;
};

class JoblistModeBloc final : public LogicUnit<SwitchMode, JoblistMode> {
    Q_OBJECT

public:
    JoblistModeBloc();

    // Switching to the current mode publishes nothing.
    void onSwitch(JoblistMode mode);

protected:
    QCoro::Task<> handle(SwitchMode event) override;

private:
    ~JoblistModeBloc() override = default; // see LogicUnitBase
};

} // namespace quirevo
