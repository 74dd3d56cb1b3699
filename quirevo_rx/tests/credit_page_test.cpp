#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "exceptions/api_exception.h"
#include "fake_url_opener.h"
#include "fake_web_view.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pages/credit/credit_page.h"
#include "pages/credit/payment_link_check.h"
#include "pages/credit/transaction_list_model.h"
#include "pages/credit/transactions_tile.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The id 7 comes back as user_id=7 in the expected top-up calls, so both have to change together.
const QByteArray kUser = R"({"name":"demo","email":"","id":7,"card":0,"pin":0,"credit":2000,"tokens":1,"token_id":1})";

// `count` bookings, newest first as the service lists them; every other one a charge.
QByteArray journalOf(int count) {
    QByteArray body = "[";
    for (int i = 0; i < count; ++i) {
        // Even positions are top-ups of 500 and odd ones charges of -50, numbered from "Buchung
        // 1". The modulo keeps the day to one digit after the literal 0; the tenth booking is
        // dated the 1st again, so the order of the list comes from position and not from the
        // dates. A count of 0 gives an empty array.
        body += (i ? "," : "") + QByteArray(R"({"value":)") + QByteArray::number(i % 2 ? -50 : 500) +
                R"(,"description":"Buchung )" + QByteArray::number(i + 1) +
                R"(","without_receipt":false,"admin_id":0,"timestamp":"2026-01-0)" + QByteArray::number(i % 9 + 1) +
                R"( 10:00:00"})";
    }
    return body + "]";
}

class CreditPageTest : public test::SessionScreenTest {
protected:
    CreditPageTest() {
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/jobs"_s, 200, "[]");
        setJournal(3, 2000);
        for (int euros : {5, 10, 50}) {
            backend.on(u"POST"_s, u"/aufwerter/create/"_s + QString::number(euros), 200,
                       R"({"link":"https://web.test/pay/)" + QByteArray::number(euros) + R"("})");
        }
        auto opener = std::make_unique<test::FakeUrlOpener>();
        urlOpener = opener.get();
        plugins.add(u"url_opener"_s, std::move(opener));
        settings.webHost = u"web.test"_s;
    }

    // Sets the bookings and the credit together so that a refresh sees a matching pair. The credit
    // is in cents: 1234 is shown as 12.34 €.
    void setJournal(int count, qint64 credit) {
        backend.on(u"GET"_s, u"/journal"_s, 200, journalOf(count));
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, QByteArray::number(credit));
    }

    // Returns void because ASSERT_TRUE needs that. The platform decides how a payment link is
    // opened: Linux uses the URL opener, Android the web view.
    void open(TargetPlatform platform = TargetPlatform::Linux) {
        startSession(platform);
        page = push(new CreditPage(scope, units()));
        // Stores the view as it is created, so webView stays null until a payment page asks for
        // one.
        page->setWebViewFactory([this] { return webView = new test::FakeWebView; });
        ASSERT_TRUE(test::settled(journal()));
    }

public:
    // Public because the choose functions in the amount cases are plain lambdas that work on the
    // fixture from outside the class.
    QLineEdit* customField() const { return find<QLineEdit>(u"customAmount"_s); }
    // Index 4 is the entry for a custom amount; the fixed amounts are found by their euros, which
    // are stored as item data.
    void chooseCustom() { find<QComboBox>(u"amountChoice"_s)->setCurrentIndex(4); }
    void chooseFixed(int euros) {
        auto* box = find<QComboBox>(u"amountChoice"_s);
        // An amount the box does not hold makes findData return -1, which would leave nothing
        // selected, so pass only amounts that are on offer.
        box->setCurrentIndex(box->findData(euros));
    }
    // The field already holds a 5, so it is cleared before typing. Single key presses go through
    // the field's own input handling, which is what the digit limit is tested with.
    void typeCustom(const QString& text) {
        customField()->clear();
        QTest::keyClicks(customField(), text);
    }

protected:
    // Filters by path, so that journal, user and job requests do not disturb the comparison with
    // the expected top-ups.
    QStringList topUpCalls() const { return backend.calls().filter(u"/aufwerter/"_s); }
    void pay() { QTest::mouseClick(find<QPushButton>(u"payButton"_s), Qt::LeftButton); }
    qsizetype journalCalls() const { return backend.count(u"GET /journal"_s); }
    // One tick of the poll, with the refresh it asks for handled.
    void tick() {
        // One full interval makes exactly one poll due. Waiting for the journal afterwards lets
        // the caller read counts and labels at once.
        clock.advance(CreditPage::kPollInterval);
        ASSERT_TRUE(test::settled(journal()));
    }

    // None of these three is owned here. They are null until the constructor, the web view factory
    // and open() fill them.
    test::FakeUrlOpener* urlOpener = nullptr;
    test::FakeWebView* webView = nullptr;
    CreditPage* page = nullptr;
};

struct AmountCase {
    const char* name;
    // Runs after open() and before the payment, on the page as a user would find it.
    std::function<void(CreditPageTest&)> choose;
    QString expectedCall; // empty: nothing is asked for
};

class CreditPageAmounts : public CreditPageTest, public testing::WithParamInterface<AmountCase> {};

TEST_P(CreditPageAmounts, AsksForTheChosenAmountOrNothing) {
    open();
    GetParam().choose(*this);
    pay();
    if (GetParam().expectedCall.isEmpty()) {
        // The field starts again at five once the click is handled, past where a request goes out.
        ASSERT_TRUE(test::becomes([&] { return customField()->text(); }, u"5"_s));
        ASSERT_TRUE(test::settled(backend));
        EXPECT_EQ(topUpCalls(), QStringList());
        EXPECT_TRUE(urlOpener->opened().isEmpty());
        return;
    }
    ASSERT_TRUE(test::becomes([&] { return topUpCalls(); }, QStringList{GetParam().expectedCall}));
    EXPECT_TRUE(test::eventually([&] { return urlOpener->opened().size() == 1; }));
}

// The custom field starts at 5, which is why choosing it without typing still asks for 5. In
// CustomThenFixedTen the typed 50 must lose against the fixed 10 chosen last. Zero and letters
// give no amount, so an empty call is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditPageAmounts,
    testing::Values(AmountCase{"FixedDefault", [](CreditPageTest&) {}, u"POST /aufwerter/create/5?user_id=7"_s},
                    AmountCase{"CustomWithoutTyping", [](CreditPageTest& fixture) { fixture.chooseCustom(); },
                               u"POST /aufwerter/create/5?user_id=7"_s},
                    AmountCase{"CustomThenFixedTen",
                               [](CreditPageTest& fixture) {
                                   fixture.chooseCustom();
                                   fixture.typeCustom(u"50"_s);
                                   fixture.chooseFixed(10);
                               },
                               u"POST /aufwerter/create/10?user_id=7"_s},
                    AmountCase{"CustomFifty",
                               [](CreditPageTest& fixture) {
                                   fixture.chooseCustom();
                                   fixture.typeCustom(u"50"_s);
                               },
                               u"POST /aufwerter/create/50?user_id=7"_s},
                    AmountCase{"CustomZero",
                               [](CreditPageTest& fixture) {
                                   fixture.chooseCustom();
                                   fixture.typeCustom(u"0"_s);
                               },
                               QString()},
                    AmountCase{"CustomLetters",
                               [](CreditPageTest& fixture) {
                                   fixture.chooseCustom();
                                   fixture.typeCustom(u"ab"_s);
                               },
                               QString()}),
    test::CaseName());

// Covers the length limit and the reset of the field, which happens here although the service
// refuses the top-up.
TEST_F(CreditPageTest, CustomFieldTakesThreeDigitsAndStartsAgainAtFiveAfterATopUp) {
    open();
    chooseCustom();
    ASSERT_TRUE(customField()->isVisible());
    EXPECT_EQ(customField()->text(), u"5"_s);
    typeCustom(u"1234"_s);
    EXPECT_EQ(customField()->text(), u"123"_s) << "no fourth digit";
    EXPECT_EQ(page->amount(), 123);
    // Replaces the missing answer for 123 euros with a refusal. The reset to 5 follows the answer,
    // so it has to be waited for.
    backend.on(u"POST"_s, u"/aufwerter/create/123"_s, 400, "amount too large");
    pay();
    ASSERT_TRUE(test::eventually([&] { return page->amount() == 5; }));
    EXPECT_EQ(customField()->text(), u"5"_s);
}

// The credit goes in as cents and is compared as the text on the label; rows is the number shown,
// not the number booked.
struct JournalCase {
    const char* name;
    int bookings;
    qint64 credit;
    QString creditText;
    int rows;
};

class CreditPageJournal : public CreditPageTest, public testing::WithParamInterface<JournalCase> {};

TEST_P(CreditPageJournal, ShowsTheCreditAndAtMostFiveLatestBookings) {
    // Must come before open(), whose first load already fetches these values.
    setJournal(GetParam().bookings, GetParam().credit);
    open();
    EXPECT_EQ(find<QLabel>(u"creditAmount"_s)->text(), GetParam().creditText);
    EXPECT_TRUE(find<QLabel>(u"creditAmount"_s)->isVisible());
    // Stops the test on a wrong count, since the check below reads row 0.
    ASSERT_EQ(page->latest().rowCount(), GetParam().rows);
    if (GetParam().rows > 0) {
        EXPECT_EQ(page->latest().data(page->latest().index(0), Qt::DisplayRole).toString(), u"Buchung 1"_s)
            << "the newest first, as the journal lists them";
    }
}

// 5 cents must come out as 0.05 with its zeros, 20 bookings must be cut to 5 rows, and an empty
// journal still shows a credit of 0.00.
INSTANTIATE_TEST_SUITE_P(Cases, CreditPageJournal,
                         testing::Values(JournalCase{"ThreeBookings", 3, 1234, u"12.34 €"_s, 3},
                                         JournalCase{"TwentyBookings", 20, 5, u"0.05 €"_s, 5},
                                         JournalCase{"Empty", 0, 0, u"0.00 €"_s, 0}),
                         test::CaseName());

// After a failed refresh the old rows are still worth showing, but the credit figure gives way to
// the progress page.
TEST_F(CreditPageTest, AFailedJournalKeepsTheRowsAndShowsTheSpinner) {
    open();
    ASSERT_EQ(page->latest().rowCount(), 3);
    // Only the bookings fail; the credit request keeps its good answer. One failure of the pair is
    // enough to hide the amount.
    backend.on(u"GET"_s, u"/journal"_s, 500);
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_EQ(find<QStackedWidget>(u"creditBox"_s)->currentWidget()->objectName(), u"creditProgress"_s);
    EXPECT_EQ(page->latest().rowCount(), 3);
    EXPECT_FALSE(find(u"pullIndicator"_s)->isVisible()) << "the refresh ended with the failure";
}

TEST_F(CreditPageTest, PullingTheListDownRefreshesTheJournal) {
    open();
    const qsizetype before = journalCalls();
    // Qt gives the viewport of a scroll area this object name. The mouse events have to go there,
    // because the viewport and not the scroll area receives them.
    QWidget* viewport = find<QWidget>(u"pageScroll"_s)->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
    ASSERT_NE(viewport, nullptr);
    // Drags 100 pixels down, from y 20 to y 120, while the list is at its top. The indicator is
    // checked before any waiting, as it disappears with the end of the refresh.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(viewport, QPoint(300, 120));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(300, 120));
    EXPECT_TRUE(find(u"pullIndicator"_s)->isVisible());
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_EQ(journalCalls(), before + 1);
    EXPECT_FALSE(find(u"pullIndicator"_s)->isVisible());
}

TEST_F(CreditPageTest, ADesktopPaymentLinkNoProgramOpensIsSaidWithTheAddressToCopy) {
    urlOpener->setSucceeds(false);
    test::SnackBarLog messages(window);
    open();
    pay();
    ASSERT_TRUE(test::eventually([&] { return !messages.entries().isEmpty(); }));
    EXPECT_EQ(messages.entries().last().text, u"Kein Programm konnte die Adresse https://web.test/pay/5 öffnen."_s);
    EXPECT_EQ(messages.entries().last().action, u"Adresse kopieren"_s);
}

// Goes through the life of a poll: it starts with the opened link, keeps going while the journal
// has the same bookings and ends at the tick that brings a new one.
TEST_F(CreditPageTest, DesktopTopUpPollsUntilANewBookingArrives) {
    open();
    pay();
    ASSERT_TRUE(test::eventually([&] { return page->isPolling(); }));
    EXPECT_EQ(urlOpener->opened(), QList<QUrl>{QUrl(u"https://web.test/pay/5"_s)});
    const qsizetype before = journalCalls();
    tick();
    EXPECT_EQ(journalCalls(), before + 1);
    EXPECT_TRUE(page->isPolling()) << "no new booking yet";

    // A fourth booking is now listed, so the second tick finds it and stops the poll. The third
    // tick must add no request, which leaves the count at before + 2.
    setJournal(4, 2500);
    tick();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(find<QLabel>(u"creditAmount"_s)->text(), u"25.00 €"_s);
    tick();
    EXPECT_EQ(journalCalls(), before + 2) << "the poll has ended";
}

// Two polls running side by side would show as two journal requests per tick, and one that
// outlived its page as a call still pending on the clock.
TEST_F(CreditPageTest, ASecondTopUpReplacesThePollAndClosingEndsIt) {
    open();
    pay();
    ASSERT_TRUE(test::eventually([&] { return page->isPolling(); }));
    pay();
    // Waits for the second link before counting, so that the tick meets the state after both
    // payments.
    ASSERT_TRUE(test::eventually([&] { return urlOpener->opened().size() == 2; }));
    qsizetype before = journalCalls();
    tick();
    EXPECT_EQ(journalCalls(), before + 1) << "one poll, not two";

    navigator->pop();
    // The popped page may be waiting for a deferred deletion, which ordinary event handling can
    // leave undone at this loop level. Sending these events by hand makes sure its timers are gone
    // before the clock moves.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    before = journalCalls();
    clock.advance(10s);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_EQ(journalCalls(), before);
    EXPECT_EQ(clock.pendingCalls(), 0u);
}

// An answer the page cannot use; status 0 stands for a connection that fails with an exception.
struct BadServiceCase {
    const char* name;
    int status; // 0: no answer at all
    QByteArray body;
};

class CreditPageBadService : public CreditPageTest, public testing::WithParamInterface<BadServiceCase> {};

TEST_P(CreditPageBadService, OpensNothingAndKeepsWorking) {
    if (GetParam().status == 0) {
        backend.on(u"POST"_s, u"/aufwerter/create/5"_s,
                   [](const ApiRequest&) -> ApiResponse { throw NetworkError(u"connection refused"_s); });
    } else {
        backend.on(u"POST"_s, u"/aufwerter/create/5"_s, GetParam().status, GetParam().body);
    }
    open();
    pay();
    ASSERT_TRUE(test::eventually([&] { return topUpCalls().size() == 1; }));
    ASSERT_TRUE(test::settled(backend)) << "the screen has the answer";
    EXPECT_TRUE(urlOpener->opened().isEmpty());
    EXPECT_FALSE(page->isPolling());
    // The screen still answers.
    chooseFixed(10);
    pay();
    EXPECT_TRUE(test::eventually([&] { return urlOpener->opened().size() == 1; }));
}

// ServerError carries a usable link on purpose: the status alone has to rule it out. The cases
// with status 200 fail later, on broken JSON, a missing link or a link that is not text.
INSTANTIATE_TEST_SUITE_P(Cases, CreditPageBadService,
                         testing::Values(BadServiceCase{"Refused", 400, "unknown user"},
                                         BadServiceCase{"ServerError", 500, R"({"link":"https://web.test/x"})"},
                                         BadServiceCase{"Garbage", 200, "<html>no json</html>"},
                                         BadServiceCase{"NoLink", 200, R"({"url":"https://web.test/x"})"},
                                         BadServiceCase{"LinkNotText", 200, R"({"link":5})"},
                                         BadServiceCase{"NoAnswer", 0, {}}),
                         test::CaseName());

// ---- Which payment links are opened ----

struct LinkCase {
    const char* name;
    QString link;
    PaymentLinkCheck::Verdict verdict;
};

class PaymentLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(PaymentLinks, OpenOnlyHttpsToTheWebHostOrANamedPaymentHost) {
    const PaymentLinkCheck check(u"web.test"_s, {u"pay.example.org"_s, u"kasse.example.org:8443"_s});
    EXPECT_EQ(check.check(QUrl(GetParam().link, QUrl::StrictMode)), GetParam().verdict);
}

using Verdict = PaymentLinkCheck::Verdict;

INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentLinks,
    testing::Values(LinkCase{"WebHost", u"https://web.test/aufwerter/pay?payment=1"_s, Verdict::Open},
                    LinkCase{"WebHostOnItsPort", u"https://web.test:443/pay"_s, Verdict::Open},
                    LinkCase{"HostInCapitals", u"HTTPS://WEB.Test/pay"_s, Verdict::Open},
                    LinkCase{"NamedPaymentHost", u"https://pay.example.org/checkout?token=x"_s, Verdict::Open},
                    LinkCase{"NamedPaymentHostWithItsPort", u"https://kasse.example.org:8443/p"_s, Verdict::Open},
                    LinkCase{"PlainHttpToTheWebHost", u"http://web.test/pay"_s, Verdict::NotHttps},
                    LinkCase{"PlainHttpElsewhere", u"http://evil.example/pay"_s, Verdict::NotHttps},
                    LinkCase{"FileLink", u"file:///etc/passwd"_s, Verdict::NotAnAddress},
                    LinkCase{"OtherScheme", u"ftp://web.test/pay"_s, Verdict::NotHttps},
                    LinkCase{"OtherHost", u"https://evil.example/pay"_s, Verdict::OtherHost},
                    LinkCase{"OtherPortOfTheWebHost", u"https://web.test:8443/pay"_s, Verdict::OtherHost},
                    LinkCase{"NamedHostOnAnotherPort", u"https://kasse.example.org/p"_s, Verdict::OtherHost},
                    LinkCase{"SubdomainOfTheWebHost", u"https://evil.web.test/pay"_s, Verdict::OtherHost},
                    LinkCase{"WebHostAsAPrefix", u"https://web.test.evil.example/pay"_s, Verdict::OtherHost},
                    LinkCase{"WebHostAsUserBeforeAnotherHost", u"https://web.test@evil.example/pay"_s,
                             Verdict::NotAnAddress},
                    LinkCase{"LookAlikeLetters", u"https://w\u0435b.test/pay"_s, Verdict::OtherHost},
                    LinkCase{"NoHost", u"https:/pay"_s, Verdict::NotAnAddress},
                    LinkCase{"Relative", u"/aufwerter/pay"_s, Verdict::NotAnAddress},
                    LinkCase{"NotAnAddress", u"https://web.test/pay now"_s, Verdict::NotAnAddress}),
    test::CaseName());

struct RefusedLinkCase {
    const char* name;
    QByteArray link;
    QString message;
    TargetPlatform platform = TargetPlatform::Linux;
};

class CreditPageRefusedLinks : public CreditPageTest, public testing::WithParamInterface<RefusedLinkCase> {};

// A link the top-up service should not have given is neither opened nor watched for, and the
// user learns why nothing opens.
TEST_P(CreditPageRefusedLinks, OpenNothingAndSayWhy) {
    backend.on(u"POST"_s, u"/aufwerter/create/5"_s, 200, R"({"link":")" + GetParam().link + R"("})");
    open(GetParam().platform);
    test::SnackBarLog messages(window);
    pay();
    ASSERT_TRUE(test::eventually([&] { return !messages.texts().isEmpty(); }));
    EXPECT_EQ(messages.texts(), QStringList{GetParam().message});
    EXPECT_TRUE(urlOpener->opened().isEmpty());
    EXPECT_EQ(navigator->top(), page) << "no payment page";
    EXPECT_EQ(webView, nullptr);
    EXPECT_FALSE(page->isPolling());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreditPageRefusedLinks,
    testing::Values(
        RefusedLinkCase{"PlainHttp", "http://web.test/pay/5",
                        u"Der Zahlungslink wurde nicht geöffnet: er ist nicht verschlüsselt (kein https)."_s},
        RefusedLinkCase{"OtherHost", "https://evil.example/pay/5",
                        u"Der Zahlungslink wurde nicht geöffnet: evil.example ist nicht der Zahlungsdienst des "
                        "Programms."_s},
        RefusedLinkCase{"OtherHostOnThePhone", "https://evil.example/pay/5",
                        u"Der Zahlungslink wurde nicht geöffnet: evil.example ist nicht der Zahlungsdienst des "
                        "Programms."_s,
                        TargetPlatform::Android},
        RefusedLinkCase{"NoAddress", "javascript:alert(1)",
                        u"Der Zahlungslink wurde nicht geöffnet: er ist keine gültige Adresse."_s}),
    test::CaseName());

TEST_F(CreditPageTest, ALinkToANamedPaymentHostIsOpened) {
    settings.paymentHosts = {u"pay.example.org"_s};
    backend.on(u"POST"_s, u"/aufwerter/create/5"_s, 200, R"({"link":"https://pay.example.org/checkout?t=1"})");
    open();
    pay();
    ASSERT_TRUE(test::eventually([&] { return page->isPolling(); }));
    EXPECT_EQ(urlOpener->opened(), QList<QUrl>{QUrl(u"https://pay.example.org/checkout?t=1"_s)});
}

// On a phone the payment runs in a page inside the app. No poll is needed, because the loaded
// addresses tell when the payment is over.
TEST_F(CreditPageTest, PhonePaymentPageClosesThreeSecondsAfterTheOutcomeThenRefreshes) {
    open(TargetPlatform::Android);
    pay();
    ASSERT_TRUE(test::eventually([&] { return navigator->top() != page; }));
    ASSERT_NE(webView, nullptr);
    EXPECT_EQ(webView->loads(), QList<QUrl>{QUrl(u"https://web.test/pay/5"_s)});
    EXPECT_TRUE(urlOpener->opened().isEmpty());
    EXPECT_FALSE(page->isPolling());

    // The form is just a step of the payment and must not start the countdown; the cancel address
    // after it is an outcome and does.
    webView->finish(QUrl(u"https://web.test/pay/5/form"_s));
    webView->finish(QUrl(u"https://web.test/aufwerter/cancel?user_id=7"_s));
    const qsizetype before = journalCalls();
    // 2900 ms keep the page open and 100 more close it at 3 seconds. The refresh follows 2 seconds
    // after that, split into 1900 and 100 ms to catch it coming early.
    clock.advance(2900ms);
    EXPECT_NE(navigator->top(), page);
    clock.advance(100ms);
    ASSERT_TRUE(test::eventually([&] { return navigator->top() == page; }));
    clock.advance(1900ms);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_EQ(journalCalls(), before);
    clock.advance(100ms);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_EQ(journalCalls(), before + 1);
}

TEST_F(CreditPageTest, PhoneWithoutAWebEnginePaysInTheSystemBrowserAndWatchesTheJournal) {
    open(TargetPlatform::Android);
    // A view that shows the page's text but cannot run its form.
    page->setWebViewFactory([] {
        auto* view = new test::FakeWebView;
        view->setRunsScripts(false);
        return view;
    });
    pay();
    ASSERT_TRUE(test::eventually([&] { return page->isPolling(); }));
    EXPECT_EQ(urlOpener->opened(), QList<QUrl>{QUrl(u"https://web.test/pay/5"_s)});
    EXPECT_EQ(navigator->top(), page) << "no in-app page whose buttons do nothing";
    EXPECT_EQ(window.findChild<test::FakeWebView*>(), nullptr);

    setJournal(4, 2500);
    tick();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(find<QLabel>(u"creditAmount"_s)->text(), u"25.00 €"_s);
}

TEST_F(CreditPageTest, WarnsWhenTheCreditDoesNotCoverTheListedJobs) {
    // Two grey A4 pages at 10 cents, three times: 60 cents against 50.
    backend.on(u"GET"_s, u"/jobs"_s, 200,
               R"([{"id":1,"timestamp":1700000000,"info":{"filename":"a.pdf","pagecount":2,"colored":0},)"
               R"("options":{"copies":3,"color":false,"a3":false,"duplex":0,"nup":1,"keep":false}}])");
    setJournal(1, 50);
    open();
    // The cost comes from the job list and the credit from the journal, so both must have loaded
    // before the notice can be judged. 60 needed less 50 held gives the missing 0.10 €.
    units().joblist.onRefresh();
    ASSERT_TRUE(test::settled(units().joblist));
    auto* notice = find<QLabel>(u"creditNotice"_s);
    ASSERT_TRUE(test::eventually([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().contains(u"es fehlen 0.10 €"_s)) << notice->text().toStdString();

    // Exactly enough: 60 cents against a cost of 60 must not warn.
    setJournal(1, 60);
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(test::settled(journal()));
    EXPECT_FALSE(notice->isVisible());
}

// The palettes differ only in the text colour set here, and the red for charges follows it. An
// amount of 0 is no charge and takes the text colour. Rows are striped from row 0, and -50 cents
// keeps its sign although its whole euros are 0.
TEST(TransactionsTile, ChargesAreRedAndEveryOtherRowIsGrey) {
    QPalette light;
    light.setColor(QPalette::Text, Qt::black);
    EXPECT_EQ(TransactionsTile::amountColour(-1, light), QColor(0xd3, 0x2f, 0x2f));
    EXPECT_EQ(TransactionsTile::amountColour(0, light), QColor(Qt::black));
    QPalette dark;
    dark.setColor(QPalette::Text, Qt::white);
    EXPECT_EQ(TransactionsTile::amountColour(-50, dark), QColor(0xef, 0x53, 0x50)) << "readable on dark";
    EXPECT_EQ(TransactionsTile::amountColour(50, dark), QColor(Qt::white));
    EXPECT_TRUE(TransactionsTile::isGreyRow(0));
    EXPECT_FALSE(TransactionsTile::isGreyRow(1));
    EXPECT_TRUE(TransactionsTile::isGreyRow(2));
    EXPECT_EQ(transactionAmountText(-50), u"-0.50 €"_s);
}

} // namespace
} // namespace quirevo
