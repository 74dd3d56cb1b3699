#pragma once

#include "common/logic_unit.h"
#include "journal_events.h"
#include "journal_state.h"
#include "models/api_call.h"

namespace quirevo {

// The account's credit and journal of bookings; redeems top-up codes.
class JournalBloc final : public LogicUnit<JournalEvent, JournalState::Ptr> {
    Q_OBJECT

public:
    explicit JournalBloc(Backend& backend);

    void onStart(const QString& token);
    void onRefresh();
    // `body` is a JSON string holding the top-up code.
    void onAddTransaction(const QString& body);

    // The current bookings as CSV text.
    QString csvJournal() const;

signals:
    // A code of onAddTransaction was booked (no refusal), refused, or had no answer. Before the
    // state that shows it.
    void codeAnswered(const std::optional<quirevo::ApiException>& refusal);

protected:
    QCoro::Task<> handle(JournalEvent event) override;
    bool isRefresh(const JournalEvent& event) const override { return std::holds_alternative<RefreshJournal>(event); }

private:
    ~JournalBloc() override = default; // see LogicUnitBase

    QCoro::Task<> refresh();
    QCoro::Task<> _getJournal();
    QCoro::Task<> _getCredit();
    QCoro::Task<> _postJournal(const QString& body);

    ApiCaller m_api;
    std::shared_ptr<const QList<Transaction>> m_transactions = std::make_shared<QList<Transaction>>();
    qint64 m_credit = 0;
};

} // namespace quirevo
