#pragma once

#include <QWidget>

#include "app_scope.h"
#include "joblist/joblist_state.h"
#include "pdf_download/pdf_state.h"
#include "user/user_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quirevo {

class HeartPin;
class JobOptionsDraft;

// The head of the job details: the editable title, the date, whether the PDF was downloaded,
// the keep mark, the print button with the price and what the credit will be after printing.
class HeaderTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderTile)

public:
    HeaderTile(const AppScope& app, const SessionUnits& units, JobOptionsDraft& draft, QWidget* parent = nullptr);
    ~HeaderTile() override;

    QLineEdit* titleField() const { return m_title; }
    QPushButton* printButton() const { return m_print; }

    // "Neues Guthaben vmtl.: 2.00 €" or "Fehlendes Guthaben vmtl.: 2.00 €".
    static QString creditEstimate(qint64 creditCents, qint64 priceCents);
    // The download line for job `id`; empty when the state says nothing about it.
    static QString downloadText(const PdfState& state, qint64 id);

signals:
    // The job was sent to a printer; the screen closes.
    void printed();

private:
    QVBoxLayout* buildTexts();
    void buildTitleField();
    QVBoxLayout* buildPriceColumn();
    void buildStates();
    void listenToUnits();
    void draw(const JoblistState::Ptr& state);
    void drawJob();
    void drawDownload(const PdfState::Ptr& state);
    void drawCredit();
    void submitTitle();
    QCoro::Task<> print();

    const AppScope& m_app;
    SessionUnits m_units;
    JobOptionsDraft& m_draft;
    qint64 m_id;
    std::optional<Job> m_job; // as last found in a result, with the draft's options; none until then or once it is gone
    std::optional<qint64> m_credit;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_missing = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_download = nullptr;
    HeartPin* m_heart = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_estimate = nullptr;
};

} // namespace quirevo
