#pragma once

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "journal/journal_bloc.h"
#include "platform/plugin_registry.h"
#include "routing_backend.h"
#include "session.h"
#include "test_app_scope.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo::test {

// A screen of a logged-in session against a service that answers by path: the session's units
// on a RoutingBackend, the fake clock and store, and a window whose navigator holds a home page
// under the screen.
class SessionScreenTest : public testing::Test, public TestAppScope {
protected:
    ~SessionScreenTest() override { closeSession(); }

    // The screens go first, then the session, as in the app shell. A fixture whose service
    // answers from its own members calls this in its destructor, while those members still live.
    void closeSession() {
        delete navigator;
        navigator = nullptr;
        session.reset();
    }

    // Starts the session; with `loadUser` the user unit holds the account before any screen opens.
    // With `homeBelow` an empty page lies under the screens pushed later (which can then be
    // closed); without it, the next screen pushed is the first.
    void startSession(TargetPlatform platform = TargetPlatform::Linux, bool loadUser = true, bool homeBelow = true) {
        scope.platform = platform;
        session = std::make_unique<Session>(scope, clock, &backend);
        if (loadUser) {
            session->units().user.onRefresh();
            ASSERT_TRUE(settled(session->units().user));
        }
        navigator = new Navigator;
        if (homeBelow) {
            navigator->push(new QWidget);
        }
        window.setCentralWidget(navigator);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class Page>
    Page* push(Page* page) {
        navigator->push(page);
        return page;
    }

    const SessionUnits& units() const { return session->units(); }
    JournalBloc& journal() const { return units().journal; }
    UserBloc& user() const { return units().user; }
    template <class T = QWidget>
    T* find(const QString& name) const {
        return window.findChild<T*>(name);
    }
    bool visible(const QString& name) const {
        auto* widget = find(name);
        return widget && widget->isVisible();
    }

    RoutingBackend backend;
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* navigator = nullptr;
};

} // namespace quirevo::test
