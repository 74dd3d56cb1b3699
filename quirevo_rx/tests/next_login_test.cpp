// One person logs out and the next logs in on the same program: until the service has answered
// for the new login, no screen shows anything of the one before.

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pages/root_page.h"
#include "platform/plugin_registry.h"
#include "routing_backend.h"
#include "run_task.h"
#include "session.h"
#include "session_settled.h"
#include "test_app_scope.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Two accounts on a service that answers by path and tells them apart by the login token.
class NextLoginTest : public testing::Test, public test::TestAppScope {
protected:
    NextLoginTest() {
        service.on(u"POST"_s, u"/user/tokens"_s, [](const ApiRequest& request) {
            const bool anna = request.header(u"Authorization"_s) ==
                              u"Basic "_s + QString::fromLatin1(QByteArray("anna:geheim1").toBase64());
            return ApiResponse(200, anna ? QByteArray("\"token-anna\"") : QByteArray("\"token-bert\""));
        });
        answer(u"GET"_s, u"/user"_s,
               R"({"name":"anna","email":"anna@example.org","id":1,"card":0,"pin":0,"credit":1250,"tokens":1,)"
               R"("token_id":1})",
               R"({"name":"bert","email":"bert@example.org","id":2,"card":0,"pin":0,"credit":30,"tokens":1,)"
               R"("token_id":2})");
        answer(u"GET"_s, u"/jobs"_s,
               R"([{"id":11,"timestamp":1700000000,"info":{"filename":"annas-vertrag.pdf","pagecount":2,)"
               R"("colored":0},"options":{"copies":1}}])",
               R"([{"id":21,"timestamp":1700000100,"info":{"filename":"berts-plan.pdf","pagecount":1,)"
               R"("colored":0},"options":{"copies":1}}])");
        answer(u"GET"_s, u"/journal"_s,
               R"([{"value":1250,"description":"Aufladung","without_receipt":true,"admin_id":0,)"
               R"("timestamp":"2026-01-05 10:00:00"}])",
               "[]");
        answer(u"GET"_s, u"/journal/credit"_s, "1250", "30");
        service.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        service.on(u"POST"_s, u"/user/logout"_s, 205);
    }
    ~NextLoginTest() override {
        service.release();
        if (session) {
            test::sessionSettled(session->units());
        }
        delete outer;
        session.reset();
    }

    // Answers `method path` by the account whose token the request carries.
    void answer(const QString& method, const QString& path, QByteArray anna, QByteArray bert) {
        service.on(method, path, [anna, bert](const ApiRequest& request) {
            return ApiResponse(200, request.header(u"X-Api-Key"_s) == u"token-anna"_s ? anna : bert);
        });
    }

    void start() {
        session = std::make_unique<Session>(scope, clock, &service);
        outer = new Navigator;
        outer->takeWindowBack();
        root = new RootPage(scope, *session);
        outer->push(root);
        window.setCentralWidget(outer);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    bool mainShown() const {
        return root->innerNavigator() && root->innerNavigator()->isVisible() && root->innerNavigator()->top() &&
               root->innerNavigator()->top()->objectName() == u"page:/"_s;
    }
    bool loginShown() const {
        auto* field = window.findChild<QLineEdit*>(u"username"_s);
        return field && field->isVisible();
    }
    // Every text on the screens now, the rows of lists included.
    QString everythingShown() const {
        QStringList shown;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible()) {
                shown.append(label->text());
            }
        }
        for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model()) {
                continue;
            }
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                shown.append(view->model()->index(row, 0).data().toString());
            }
        }
        return shown.join(u'\n');
    }
    void logIn(const QString& name, const QString& password) {
        session->authBloc().onLogin(name, password, false);
        ASSERT_TRUE(test::eventually([&] { return mainShown(); }));
    }

    test::RoutingBackend service;
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* outer = nullptr;
    RootPage* root = nullptr;
};

// The program ends while the login of the last run is still being read: the token that comes
// then logs nobody in and asks the service nothing.
TEST_F(NextLoginTest, ALoginReadAfterTheSessionEndedIsDropped) {
    test::runTask(store.insertToken(u"dG9rZW4="_s));
    store.holdOpening();
    session = std::make_unique<Session>(scope, clock, &service);
    test::drainEvents();
    ASSERT_FALSE(session->isStartCheckDone()) << "the store has not opened yet";
    session.reset();
    store.openNow();
    test::drainEvents();
    EXPECT_EQ(store.openCount(), 1) << "the opening ended";
    EXPECT_EQ(service.calls(), QStringList{});
}

TEST_F(NextLoginTest, TheNextLoginShowsNothingOfThePreviousUntilItsOwnAnswersCame) {
    start();
    ASSERT_TRUE(test::eventually([&] { return loginShown(); }));
    logIn(u"anna"_s, u"geheim1"_s);
    ASSERT_TRUE(test::eventually([&] {
        const QString shown = everythingShown();
        return shown.contains(u"anna@example.org"_s) && shown.contains(u"annas-vertrag.pdf"_s);
    })) << everythingShown().toStdString();
    ASSERT_TRUE(root->openRoute(u"/credit"_s));
    ASSERT_TRUE(test::eventually([&] { return everythingShown().contains(u"Aufladung"_s); }))
        << everythingShown().toStdString();

    session->units().logout();
    ASSERT_TRUE(test::eventually([&] { return loginShown(); }));
    ASSERT_TRUE(test::sessionSettled(session->units()));

    // Bert's first answers are slow.
    for (const QString& path : {u"/user"_s, u"/jobs"_s, u"/journal"_s, u"/journal/credit"_s}) {
        service.hold(u"GET"_s, path);
    }
    logIn(u"bert"_s, u"geheim2"_s);
    test::drainEvents();
    const QString home = everythingShown();
    ASSERT_TRUE(root->openRoute(u"/credit"_s));
    test::drainEvents();
    const QString credit = everythingShown();
    for (const QString& annas : {u"anna"_s, u"annas-vertrag.pdf"_s, u"12.50"_s, u"Aufladung"_s}) {
        EXPECT_FALSE(home.contains(annas)) << annas.toStdString() << " on the job list:\n" << home.toStdString();
        EXPECT_FALSE(credit.contains(annas)) << annas.toStdString() << " on the credit screen:\n"
                                             << credit.toStdString();
    }
    EXPECT_TRUE(session->units().joblist.jobs()->isEmpty()) << "no job of hers to open";
    EXPECT_FALSE(session->units().joblist.hasFetched());

    service.release();
    EXPECT_TRUE(test::eventually([&] { return everythingShown().contains(u"0.30"_s); }))
        << everythingShown().toStdString();
    ASSERT_TRUE(root->innerNavigator()->goBack());
    EXPECT_TRUE(test::eventually([&] {
        const QString shown = everythingShown();
        return shown.contains(u"bert@example.org"_s) && shown.contains(u"berts-plan.pdf"_s);
    })) << everythingShown().toStdString();
    EXPECT_FALSE(everythingShown().contains(u"anna"_s));
}

} // namespace
} // namespace quirevo
