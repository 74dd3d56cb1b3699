#pragma once

#include <QWidget>
#include <functional>
#include <utility>

#include "app_scope.h"
#include "joblist/joblist_state.h"
#include "widgets/material_icons.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quirevo {

class BusyIndicator;
class JobOptionsDraft;
class OptionRow;

// Every print option of one job that the user can change, each sent to the service at once.
// Shows the job's draft: as the job list unit has it now (else as it was opened), with the
// edits not yet answered.
class JoboptionSwitches final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoboptionSwitches)

public:
    static constexpr int kMaxCopies = 999;

    JoboptionSwitches(const AppScope& app, JoblistBloc& jobs, JobOptionsDraft& draft, QWidget* parent = nullptr);
    ~JoboptionSwitches() override;

    void raiseCopies();
    void lowerCopies();
    QCoro::Task<> editCopies();
    QCoro::Task<> editRange();

    // The message for a range that the service refused.
    static QString rangeErrorText();

private:
    void draw(const JoblistState::Ptr& state);
    void fill();
    void change(const std::function<void(JobOptions&)>& edit);
    QVBoxLayout* buildFrame();
    void buildColourRows();
    void buildCopiesRows();
    void buildPageRows();
    OptionRow* addRow(const QString& name, const QString& label, std::optional<icons::Material> icon, QWidget* control);
    // A row "<name>Row" with a switch "<name>Switch" that sets `option`.
    std::pair<OptionRow*, QCheckBox*> addSwitchRow(const QString& name, const QString& label,
                                                   std::optional<icons::Material> icon,
                                                   std::optional<bool> JobOptions::*option);
    QWidget* addDivider();

    const AppScope& m_app;
    JoblistBloc& m_jobs;
    JobOptionsDraft& m_draft;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    BusyIndicator* m_busy = nullptr;

    OptionRow* m_colourRow = nullptr;
    QCheckBox* m_colour = nullptr;
    OptionRow* m_duplexRow = nullptr;
    QWidget* m_duplexDivider = nullptr;
    QComboBox* m_duplex = nullptr;
    QCheckBox* m_a3 = nullptr;
    QToolButton* m_copiesDown = nullptr;
    QToolButton* m_copiesUp = nullptr;
    QLabel* m_copies = nullptr;
    OptionRow* m_collateRow = nullptr;
    QCheckBox* m_collate = nullptr;
    QLabel* m_range = nullptr;
    OptionRow* m_nupRow = nullptr;
    QComboBox* m_nup = nullptr;
    QCheckBox* m_bypass = nullptr;
};

} // namespace quirevo
