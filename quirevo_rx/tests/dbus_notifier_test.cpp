#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "eventually.h"
#include "platform/desktop/dbus_notifier.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

struct Notice {
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// The desktop's notification service, on the private session bus this test runs in.
class FakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<Notice> notices;

    bool start() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerObject(u"/org/freedesktop/Notifications"_s, this, QDBusConnection::ExportAllSlots) &&
               bus.registerService(u"org.freedesktop.Notifications"_s);
    }

    void invoke(uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                         u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
        signal << id << action;
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(replacesId);
        Q_UNUSED(expireTimeout);
        notices.push_back({appName, appIcon, summary, body, actions, hints});
        return static_cast<uint>(notices.size()) + 40;
    }
};

class DbusNotifierTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run in a private D-Bus session";
        ASSERT_TRUE(service.start()) << QDBusConnection::sessionBus().lastError().message().toStdString();
    }
    void TearDown() override {
        QDBusConnection::sessionBus().unregisterService(u"org.freedesktop.Notifications"_s);
        QDBusConnection::sessionBus().unregisterObject(u"/org/freedesktop/Notifications"_s);
    }

    FakeNotificationService service;
    DbusNotifier notifier{u"Orbel Quirevo"_s, u"de.dadevavarad.OrbelQuirevo"_s};
};

TEST_F(DbusNotifierTest, NoticesNameTheDesktopEntryAndTheIcon) {
    notifier.notify(u"Hochgeladen"_s, u"\"Bericht\" ist <fertig>"_s);

    ASSERT_TRUE(test::eventually([&] { return service.notices.size() == 1; }));
    const Notice& notice = service.notices[0];
    EXPECT_EQ(notice.appName, u"Orbel Quirevo"_s);
    EXPECT_EQ(notice.appIcon, u"de.dadevavarad.OrbelQuirevo"_s);
    EXPECT_EQ(notice.hints.value(u"desktop-entry"_s).toString(), u"de.dadevavarad.OrbelQuirevo"_s);
    EXPECT_EQ(notice.summary, u"Hochgeladen"_s);
    EXPECT_EQ(notice.body, u"\"Bericht\" ist &lt;fertig&gt;"_s);
}

TEST_F(DbusNotifierTest, AClickOnANoticeRunsItsActionOnce) {
    int clicks = 0;
    notifier.notifyWithAction(u"Gedruckt"_s, u"Wartet auf die Anmeldung"_s, [&] { ++clicks; });
    ASSERT_TRUE(test::eventually([&] { return service.notices.size() == 1; }));
    EXPECT_EQ(service.notices[0].hints.value(u"desktop-entry"_s).toString(), u"de.dadevavarad.OrbelQuirevo"_s);
    EXPECT_TRUE(service.notices[0].actions.contains(u"default"_s));

    // The id the service gave may reach the notifier after the click's signal was sent.
    ASSERT_TRUE(test::eventually([&] {
        service.invoke(41, u"default"_s);
        return clicks > 0;
    }));
    service.invoke(41, u"default"_s);
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.Peer"_s, u"Ping"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace quirevo

#include "dbus_notifier_test.moc"
