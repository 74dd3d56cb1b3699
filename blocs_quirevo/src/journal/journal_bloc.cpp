#include "journal_bloc.h"

#include <nlohmann/json.hpp>

#include "common/text_form.h"
#include "models/backend.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

JournalBloc::JournalBloc(Backend& backend)
    : LogicUnit(u"JournalBloc"_s, JournalState::init(),
                {.event = UnitLog::Event::Text, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this) {
    logStarted(LogLevel::Fine);
}

void JournalBloc::onStart(const QString& token) {
    add(InitJournal{token});
}
void JournalBloc::onRefresh() {
    add(RefreshJournal{});
}
void JournalBloc::onAddTransaction(const QString& body) {
    add(AddTransaction{body});
}

// m_transactions starts as an empty list, never null, so this also works before the first fetch.
QString JournalBloc::csvJournal() const {
    return journalToCsv(*m_transactions);
}

QCoro::Task<> JournalBloc::handle(JournalEvent event) {
    try {
        if (auto* init = std::get_if<InitJournal>(&event)) {
            m_api.setToken(init->token);
            co_await refresh();
        } else if (std::holds_alternative<RefreshJournal>(event)) {
            co_await refresh();
        } else {
            co_await _postJournal(std::get<AddTransaction>(event).body);
            emit codeAnswered(std::nullopt);
            add(RefreshJournal{}); // its result shows the new credit
        }
    } catch (const ApiException& e) {
        if (std::holds_alternative<AddTransaction>(event)) {
            emit codeAnswered(e);
        }
        publish(JournalState::exception(e));
    } catch (const NetworkError& e) {
        // A redeemed code must not vanish without a word: the screen says the service did not
        // answer. A code is used once, so trying it again cannot book it twice.
        if (!std::holds_alternative<AddTransaction>(event)) {
            throw;
        }
        const ApiException noAnswer = ApiException::noAnswer(QString::fromUtf8(e.what()), e.why());
        emit codeAnswered(noAnswer);
        publish(JournalState::exception(noAnswer));
    }
}

// The result is published only when both requests have succeeded. If the credit request fails,
// m_transactions is already the new list, which csvJournal() then uses.
QCoro::Task<> JournalBloc::refresh() {
    co_await _getJournal();
    co_await _getCredit();
    publish(JournalState::result(std::make_shared<JournalResult>(JournalResult{m_credit, m_transactions})));
}

QCoro::Task<> JournalBloc::_getJournal() {
    ApiRequest r = m_api.request(u"GET"_s, u"/journal"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(std::move(r), {.name = u"_getJournal"_s,
                                                                    .success = {200},
                                                                    .refusal = u"status code other than 200 received"_s,
                                                                    .log = CallLog::Blank});
    const nlohmann::json decoded = json::parse(response.bytes());
    // Filled as a local list and assigned at the end, so a booking that cannot be read leaves the
    // previous list in place.
    auto transactions = std::make_shared<QList<Transaction>>();
    for (const auto& element : json::array(decoded)) {
        transactions->append(Transaction::fromMap(element));
    }
    m_transactions = std::move(transactions);
}

QCoro::Task<> JournalBloc::_getCredit() {
    ApiRequest r = m_api.request(u"GET"_s, u"/journal/credit"_s);
    r.setHeader(u"Accept"_s, u"application/json"_s);
    const ApiResponse response = co_await m_api.send(
        std::move(r), {.name = u"_getCredit"_s, .success = {200}, .refusal = u"status code other than 200 received"_s});
    const nlohmann::json credit = json::parse(response.bytes());
    // The whole body must be one JSON integer: 1250 passes, while 12.5 and "1250" throw and leave
    // m_credit unchanged.
    if (!credit.is_number_integer()) {
        throw JsonShapeError(std::string("credit is ") + credit.type_name() + ", not an integer");
    }
    m_credit = credit.get<qint64>();
}

QCoro::Task<> JournalBloc::_postJournal(const QString& body) {
    ApiRequest r = m_api.request(u"POST"_s, u"/journal"_s);
    r.setHeader(u"Content-Type"_s, u"application/json"_s);
    r.setBody(body);
    // A fixed mask is logged instead of the body, because the body holds the top-up code.
    log().fine(u"_postJournal: "_s + kMaskedText.toString());
    co_await m_api.send(
        std::move(r),
        {.name = u"_postJournal"_s, .success = {204}, .refusal = u"status code other than 204 received"_s});
}

} // namespace quirevo
