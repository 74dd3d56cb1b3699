#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_backend.h"
#include "journal/journal_bloc.h"
#include "log_capture.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

// Amounts are whole cents. In this raw literal the backslashes belong to the JSON, so the third
// description contains real quotes and a comma, which the CSV test needs.
const char* kThreeBookings = R"([
  {"value": -50, "description": "Druck: Brief.pdf an 44332", "without_receipt": false, "admin_id": 0,
   "timestamp": "2026-12-01 10:00:00"},
  {"value": 1250, "description": "Aufladung", "without_receipt": true, "admin_id": 3,
   "timestamp": "2026-12-02 11:30:00"},
  {"value": 5, "description": "Gutschrift, \"Kulanz\"", "without_receipt": false, "admin_id": 0,
   "timestamp": "2026-12-03 12:00:00"}
])";

class JournalBlocTest : public ::testing::Test {
protected:
    // Subscribes in the constructor body, when all members, including the vector the lambda fills,
    // already exist.
    JournalBlocTest() {
        bloc->listen(&context, [this](const JournalState::Ptr& s) { states.push_back(s); });
    }

    // Waits for `count` states and for the unit to be idle, so that a state too many would be here.
    bool waitForStates(std::size_t count) {
        // Gives false when the states are not there and the unit not idle within three seconds.
        // More states than asked for also satisfy it, so tests that care check the exact size
        // afterwards.
        return QTest::qWaitFor([&] { return states.size() >= count && bloc->isIdle(); }, 3000);
    }

    FakeBackend backend;
    UnitPtr<JournalBloc> bloc = makeUnit<JournalBloc>(backend);
    QObject context;
    std::vector<JournalState::Ptr> states;
};

// The two answers end in a single result that holds both parts, with no state between them.
TEST_F(JournalBlocTest, StartFetchesJournalThenCreditAndPublishesOneResult) {
    backend.replyJson(200, kThreeBookings);
    backend.replyJson(200, "1250");
    bloc->onStart(u"dG9r"_s);
    ASSERT_TRUE(waitForStates(1));
    ASSERT_EQ(states.size(), 1u) << "no busy state";
    ASSERT_TRUE(states[0]->isResult);
    EXPECT_EQ(states[0]->value->toString(), u"{credit: 1250, transactions: 3}"_s);
    ASSERT_EQ(backend.sent().size(), 2);
    EXPECT_EQ(backend.sent()[0].request.path(), u"/journal"_s);
    EXPECT_EQ(backend.sent()[1].request.path(), u"/journal/credit"_s);
    EXPECT_EQ(backend.sent()[1].request.header(u"X-Api-Key"_s), u"dG9r"_s);
    EXPECT_EQ(states[0]->value->transactions->at(1).adminId, 3);
}

TEST_F(JournalBlocTest, EmptyJournalAndZeroCredit) {
    backend.replyJson(200, "[]");
    backend.replyJson(200, "0");
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(states[0]->value->credit, 0);
    EXPECT_TRUE(states[0]->value->transactions->isEmpty());
    // Without bookings the text is empty: there is no header row.
    EXPECT_EQ(bloc->csvJournal(), QString());
}

TEST_F(JournalBlocTest, CreditFailureAfterTheJournalPublishesTheExceptionAndTheNextRefreshBoth) {
    backend.replyJson(200, kThreeBookings);
    backend.reply(500);
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(1)); // a refresh asked for while one waits is merged into it
    backend.replyJson(200, kThreeBookings);
    backend.replyJson(200, "700");
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(states[0]->error->toString(), u"status code other than 200 received (500)"_s);
    EXPECT_EQ(states[1]->value->toString(), u"{credit: 700, transactions: 3}"_s);
}

TEST_F(JournalBlocTest, RedeemedCodeRefreshesAndLogsNoCode) {
    test::LogCapture capture;
    // The order is that of the requests: the POST with the code, then journal and credit of the
    // refresh that follows.
    backend.reply(204);
    backend.replyJson(200, "[]");
    backend.replyJson(200, "2000");
    // The code is passed with its quotes, already a JSON string, and must go out as the body
    // unchanged.
    bloc->onAddTransaction(u"\"ABCDEFGHIJ0123456789\""_s);
    ASSERT_TRUE(waitForStates(1));
    ASSERT_EQ(states.size(), 1u) << "the top-up itself publishes nothing";
    EXPECT_EQ(states[0]->value->credit, 2000);
    const ApiRequest& post = backend.sent()[0].request;
    EXPECT_EQ(post.method(), u"POST"_s);
    EXPECT_EQ(post.body(), "\"ABCDEFGHIJ0123456789\"");
    EXPECT_TRUE(post.headersForSending().contains({u"Content-Type"_s, u"application/json; charset=utf-8"_s}));
    // The code must not show up in any log line; the request is logged as *** instead.
    EXPECT_FALSE(capture.contains(u"ABCDEFGHIJ0123456789"_s));
    EXPECT_TRUE(capture.contains(u"FINE JournalBloc: _postJournal: ***"_s));
}

// The owner closed the unit while its refresh waited between two calls: the second is not sent.
// The owner's backend may be gone by then.
TEST_F(JournalBlocTest, AClosedUnitSendsNothingMoreWhenAnAnswerArrives) {
    const auto held = backend.hold();
    bloc->onRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 2000));
    bloc->close();
    held->answer(200, kThreeBookings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->isIdle(); }, 2000));
    EXPECT_EQ(backend.sent().size(), 1) << "the credit must not be asked for";
    EXPECT_TRUE(states.empty());
}

TEST_F(JournalBlocTest, ACodeRedeemedWithoutAnAnswerEndsInTheExceptionWithoutARefresh) {
    backend.failWith(u"Connection refused"_s, Unreached::Refused);
    bloc->onAddTransaction(u"\"ABCDEFGHIJ0123456789\""_s);
    ASSERT_TRUE(waitForStates(1));
    ASSERT_TRUE(states[0]->isException);
    EXPECT_TRUE(states[0]->error->isNoAnswer());
    EXPECT_EQ(states[0]->error->unreached(), Unreached::Refused);
    EXPECT_EQ(backend.sent().size(), 1);
}

TEST_F(JournalBlocTest, RefusedCodeEndsInTheExceptionWithoutARefresh) {
    backend.reply(400);
    bloc->onAddTransaction(u"\"WRONG\""_s);
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(states[0]->error->toString(), u"status code other than 204 received (400)"_s);
    // Just the POST: a refused code must not start the refresh.
    EXPECT_EQ(backend.sent().size(), 1);
}

TEST_F(JournalBlocTest, CreditOfTheWrongKindKeepsTheOldCredit) {
    backend.replyJson(200, "[]");
    backend.replyJson(200, "\"12.50\"");
    bloc->onRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 2 && bloc->isIdle(); }, 3000));
    backend.replyJson(200, "[]");
    backend.replyJson(200, "99");
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(1));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]->value->credit, 99);
}

// Rows are joined by CRLF with none after the last, and hold amount, description and time. Only
// the third description is quoted, because of its comma and quotes, and each quote inside it is
// doubled.
TEST_F(JournalBlocTest, CsvHasTwoDecimalsAndQuotesOnlyWhereNeeded) {
    backend.replyJson(200, kThreeBookings);
    backend.replyJson(200, "1250");
    bloc->onRefresh();
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(bloc->csvJournal(), u"-0.50,Druck: Brief.pdf an 44332,2026-12-01 10:00:00\r\n"
                                  "12.50,Aufladung,2026-12-02 11:30:00\r\n"
                                  "0.05,\"Gutschrift, \"\"Kulanz\"\"\",2026-12-03 12:00:00"_s);
}

struct Cents {
    const char* name;
    qint64 cents;
    QString text;
};

class CentsText : public ::testing::TestWithParam<Cents> {};

TEST_P(CentsText, HasExactlyTwoDecimals) {
    EXPECT_EQ(centsText(GetParam().cents), GetParam().text);
}

// The small amounts are the delicate ones: -50 / 100 is 0 in whole numbers and loses its sign, and
// 5 needs a leading zero to become 0.05. The lowest qint64 has no positive counterpart in that
// type, so simply negating it would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentsText,
    ::testing::Values(Cents{"NegativeBelowOneEuro", -50, u"-0.50"_s}, Cents{"Euros", 1250, u"12.50"_s},
                      Cents{"FiveCents", 5, u"0.05"_s}, Cents{"Zero", 0, u"0.00"_s},
                      Cents{"NegativeEuros", -1999, u"-19.99"_s}, Cents{"Large", 123456789012, u"1234567890.12"_s},
                      Cents{"MostNegative", std::numeric_limits<qint64>::min(), u"-92233720368547758.08"_s},
                      Cents{"MostPositive", std::numeric_limits<qint64>::max(), u"92233720368547758.07"_s}),
    test::CaseName());

} // namespace
} // namespace quirevo
