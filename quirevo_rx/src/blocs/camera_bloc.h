#pragma once

#include "blocs/camera_events.h"
#include "blocs/camera_state.h"
#include "common/logic_unit.h"

namespace quirevo {

class DBStore;

// Whether printers are chosen by scanning their QR code or by typing their number. Every choice
// is stored in the "camera_disabled" setting before it is published.
class CameraBloc final : public LogicUnit<CameraEvent, CameraState::Ptr> {
    Q_OBJECT

public:
    explicit CameraBloc(DBStore& store);

    // Restores the choice from the settings read at opening: disabled only for exactly "true".
    void onStart();

    void onEnable();
    void onDisable();

protected:
    QCoro::Task<> handle(CameraEvent event) override;

private:
    ~CameraBloc() override = default; // see LogicUnitBase

    DBStore& m_store;
};

} // namespace quirevo
