#pragma once

#include <memory>
#include <variant>

#include "common/logic_unit.h"

namespace quirevo {

class Backend;

// What the check of a host found.
struct HostCheckState {
    using Ptr = std::shared_ptr<const HostCheckState>;
    bool isChecking = false;
    bool isAnswered = false; // any answer at all, with `status` and the time it took
    bool isSilent = false;   // no answer: no connection, or it broke off
    int status = 0;
    qint64 milliseconds = 0;

    static Ptr init();
    static Ptr checking();
    static Ptr answered(int status, qint64 milliseconds);
    static Ptr silent();
    QString toString() const;
};

struct CheckHost {
    QString toString() const;
};
using HostCheckEvent = std::variant<CheckHost>;

// Asks a host whether it is there, for the diagnostics: any answer to its root says it is, and
// the root needs no login.
class HostCheckBloc final : public LogicUnit<HostCheckEvent, HostCheckState::Ptr> {
    Q_OBJECT

public:
    explicit HostCheckBloc(Backend& backend);

    void onCheck();

protected:
    QCoro::Task<> handle(HostCheckEvent event) override;

private:
    ~HostCheckBloc() override = default; // see LogicUnitBase

    Backend& m_backend;
};

} // namespace quirevo
