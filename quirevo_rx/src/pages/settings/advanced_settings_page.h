#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"

class QCheckBox;
class QDoubleSpinBox;

namespace quirevo {

// Whether printers are chosen by typed number instead of the camera, and from which amount a print
// asks first.
class AdvancedSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedSettingsPage)

public:
    AdvancedSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    QCheckBox* cameraSwitch() const { return m_switch; }
    QCheckBox* guardSwitch() const { return m_guard; }
    QDoubleSpinBox* guardAmount() const { return m_amount; }

private:
    QCoro::Task<> loadGuard();
    QCoro::Task<> storeGuard();

    const AppScope& m_app;
    QCheckBox* m_switch = nullptr;
    QCheckBox* m_guard = nullptr;
    QDoubleSpinBox* m_amount = nullptr;
};

} // namespace quirevo
