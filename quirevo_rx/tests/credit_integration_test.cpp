// The credit screens against the stand-in print service of the ctest fixture "quirevo_backend":
// a whole top-up on the desktop path, and a top-up code minted through its admin interface.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_url_opener.h"
#include "fresh_account.h"
#include "journal/journal_bloc.h"
#include "pages/credit/credit_page.h"
#include "pages/credit/journal_export.h"
#include "pages/credit/transaction_list_model.h"
#include "pages/settings/account_dialogs.h"
#include "pages/settings/user_settings_page.h"
#include "platform/plugin_registry.h"
#include "session.h"
#include "stand_in_session.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Upper bound for one wait on the service. The waits end once their condition holds, so a generous
// limit costs time mainly when something fails.
constexpr auto kWait = 20s;

class CreditIntegrationTest : public test::StandInSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StandInSession::SetUp());
        pointAt(settings);
        auto opener = std::make_unique<test::FakeUrlOpener>();
        urlOpener = opener.get();
        plugins.add(u"url_opener"_s, std::move(opener));
        session = std::make_unique<Session>(scope, clock);

        // A fresh account: its journal holds only what this test books.
        ASSERT_TRUE(test::eventually([&] { return session->isStartCheckDone(); }, kWait));
        ASSERT_TRUE(test::registerAndLogIn(service(), session->authBloc(), test::uniqueUserName(u"guthaben"_s),
                                           u"Geheim123"_s, kWait));
        UserBloc& user = session->units().user;
        ASSERT_TRUE(test::eventually([&] { return user.state()->isResult && user.state()->value; }, kWait));

        navigator = new Navigator;
        navigator->push(new QWidget);
        window.setCentralWidget(navigator);
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override {
        delete navigator;
        session.reset();
    }

    // What a browser does on the payment page: load it and press the button that pays.
    bool payInBrowser(const QUrl& link) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(service().caFile));
        QNetworkRequest pageRequest(link);
        pageRequest.setSslConfiguration(ssl);
        std::unique_ptr<QNetworkReply> page(browser.get(pageRequest));
        if (!QTest::qWaitFor([&] { return page->isFinished(); }, 20000) || page->error() != QNetworkReply::NoError) {
            return false;
        }
        const QString html = QString::fromUtf8(page->readAll());
        const QRegularExpressionMatch pay = QRegularExpression(u"action=\"(/aufwerter/success[^\"]*)\""_s).match(html);
        if (!pay.hasMatch()) {
            ADD_FAILURE() << "no pay button on " << html.toStdString();
            return false;
        }
        QNetworkRequest payRequest(link.resolved(QUrl(pay.captured(1).replace(u"&amp;"_s, u"&"_s))));
        payRequest.setSslConfiguration(ssl);
        payRequest.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
        std::unique_ptr<QNetworkReply> done(browser.post(payRequest, QByteArray()));
        return QTest::qWaitFor([&] { return done->isFinished(); }, 20000) &&
               done->url().toString().contains(u"/aufwerter/success"_s);
    }

    test::FakeClock clock;
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    test::FakeUrlOpener* urlOpener = nullptr;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"en"_s, u"de"_s});
    // Built from the members above, so it has to stay below them. Members are destroyed in reverse
    // order, which lets the session go before the scope it was given.
    AppScope scope{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
    QMainWindow window;
    QNetworkAccessManager browser;
    std::unique_ptr<Session> session;
    Navigator* navigator = nullptr;
};

TEST_F(CreditIntegrationTest, ADesktopTopUpShowsTheNewCreditThroughThePoll) {
    auto* page = new CreditPage(scope, session->units());
    navigator->push(page);
    auto* credit = page->findChild<QLabel*>(u"creditAmount"_s);
    ASSERT_TRUE(test::eventually([&] { return credit->isVisible(); }, kWait));
    EXPECT_EQ(credit->text(), u"0.00 €"_s);

    auto* amounts = page->findChild<QComboBox*>(u"amountChoice"_s);
    // Looks the entry up by its amount in whole euros, not by its position; 15 leads to the 15.00
    // € expected below.
    amounts->setCurrentIndex(amounts->findData(15));
    page->findChild<QPushButton*>(u"payButton"_s)->click();
    ASSERT_TRUE(test::eventually([&] { return urlOpener->opened().size() == 1; }, kWait));
    // Checked before paying, so the new credit has to come from a poll that was already running.
    ASSERT_TRUE(page->isPolling());
    ASSERT_TRUE(payInBrowser(urlOpener->opened().first()));

    // The poll finds the booking on one of its next ticks and stops.
    for (int tick = 0; tick < 5 && page->isPolling(); ++tick) {
        // Moves the clock by one interval and lets the journal settle before the next round, so an
        // answer is in before another poll falls due. After five rounds without success the loop
        // gives up, and the check below it fails.
        clock.advance(CreditPage::kPollInterval);
        ASSERT_TRUE(test::settled(session->units().journal, kWait));
    }
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(credit->text(), u"15.00 €"_s);
    // The account is new, so this top-up is its single booking.
    EXPECT_EQ(page->latest().rowCount(), 1);
}

TEST_F(CreditIntegrationTest, TheCreditScreenShowsTheFiveNewestBookingsAndTheExportDatesFromTheOldest) {
    JournalBloc& journal = session->units().journal;
    for (const int cents : {100, 200, 300, 400, 500, 600, 700}) {
        const QString code = service().mintTopUpCode(cents);
        ASSERT_FALSE(code.isEmpty());
        journal.onAddTransaction(u'"' + code + u'"');
        ASSERT_TRUE(test::settled(journal, kWait));
    }
    ASSERT_TRUE(journal.state()->isResult) << journal.state()->toString().toStdString();
    const QList<Transaction> all = *journal.state()->value->transactions;
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all.last().value, 100) << "the service lists the newest booking first";

    auto* page = new CreditPage(scope, session->units());
    navigator->push(page);
    ASSERT_TRUE(test::eventually([&] { return page->latest().rowCount() == 5; }, kWait));
    QList<qint64> shown;
    for (const Transaction& t : page->latest().transactions()) {
        shown.append(t.value);
    }
    EXPECT_EQ(shown, (QList<qint64>{700, 600, 500, 400, 300}));
    EXPECT_TRUE(JournalExport::title(u"guthaben"_s, all).endsWith(u" seit "_s + all.last().timestamp));
}

TEST_F(CreditIntegrationTest, AMintedCodeRaisesTheCreditOnTheAccountCard) {
    const QString code = service().mintTopUpCode(750);
    ASSERT_EQ(code.size(), 20);
    auto* page = new UserSettingsPage(scope, session->units());
    navigator->push(page);
    auto* credit = page->findChild<QLabel*>(u"userCredit"_s);
    EXPECT_EQ(credit->text(), u"0.00€"_s);

    page->showCreditTokenDialog();
    auto* dialog = window.findChild<RedeemTokenDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"topUpCode"_s)->setText(code);
    dialog->confirm();
    JournalBloc& journal = session->units().journal;
    ASSERT_TRUE(
        test::eventually([&] { return journal.state()->isResult && journal.state()->value->credit == 750; }, kWait))
        << journal.state()->toString().toStdString();
    ASSERT_TRUE(test::eventually([&] { return clock.pendingCalls() > 0; })) << "the refresh is due later";
    EXPECT_EQ(credit->text(), u"0.00€"_s);
    clock.advance(UserSettingsPage::kRefreshAfterCode);
    EXPECT_TRUE(test::eventually([&] { return credit->text() == u"7.50€"_s; }, kWait)) << credit->text().toStdString();
}

} // namespace
} // namespace quirevo
