#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"

class QCheckBox;
class QDoubleSpinBox;

namespace quirevo {

// From which estimated amount a print asks first.
class PrintingSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintingSettingsPage)

public:
    PrintingSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    QCheckBox* guardSwitch() const { return m_guard; }
    QDoubleSpinBox* guardAmount() const { return m_amount; }

private:
    QCoro::Task<> loadGuard();
    QCoro::Task<> storeGuard();

    const AppScope& m_app;
    QCheckBox* m_guard = nullptr;
    QDoubleSpinBox* m_amount = nullptr;
};

} // namespace quirevo
