#pragma once

#include <QWidget>

#include "app_scope.h"
#include "common/logic_unit.h"

class QComboBox;
class QLabel;
class QTableView;

namespace quirevo {

class Backend;
class ExchangeTableModel;
class HostCheckBloc;

// What support asks for: the program's version and platform, whether the service hosts answer,
// the log level, and the last exchanges with the service, copied as one text. Never a token,
// password, PIN or code: exchanges are kept without headers, bodies or queries.
class DiagnosticsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagnosticsPage)

public:
    DiagnosticsPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);
    ~DiagnosticsPage() override;

    // Everything the page shows, as the text the copy button puts on the clipboard.
    QString report() const;

private:
    // Shows in `label` what the check of `backend` finds; null without a backend.
    UnitPtr<HostCheckBloc> check(Backend* backend, QLabel* label, const QString& role);
    void chooseLevel(int index);

    const AppScope& m_app;
    SessionUnits m_units;
    QLabel* m_program = nullptr;
    QLabel* m_service = nullptr;
    QLabel* m_web = nullptr;
    QComboBox* m_level = nullptr;
    ExchangeTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    UnitPtr<HostCheckBloc> m_serviceCheck;
    UnitPtr<HostCheckBloc> m_webCheck;
};

} // namespace quirevo
