#pragma once

#include <QWidget>

#include "app_scope.h"

class QCheckBox;

namespace quirevo {

// Whether printers are chosen by typed number instead of the camera.
class AdvancedSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedSettingsPage)

public:
    AdvancedSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    QCheckBox* cameraSwitch() const { return m_switch; }

private:
    const AppScope& m_app;
    QCheckBox* m_switch = nullptr;
};

} // namespace quirevo
