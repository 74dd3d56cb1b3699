#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QThread>
#include <atomic>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "platform/desktop/portal_color_scheme.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using Scheme = SystemColorScheme::Scheme;

const QString kPath = u"/org/freedesktop/portal/desktop"_s;
const QString kInterface = u"org.freedesktop.portal.Settings"_s;

// The settings portal of the desktop, on the private session bus this test runs in: a connection
// and a thread of its own, so that every call and signal goes through the bus as from a real one.
class FakeSettingsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // What Read answers for the appearance's colour scheme; nullopt: the setting does not exist.
    std::optional<QVariant> colorScheme; // set before start()
    std::atomic<int> reads = 0;

    FakeSettingsPortal() {
        m_thread.start();
        moveToThread(&m_thread);
    }
    ~FakeSettingsPortal() override {
        stop();
        QDBusConnection::disconnectFromBus(u"fake-portal"_s);
        m_thread.quit();
        m_thread.wait();
    }

    bool start() {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-portal"_s);
        return m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(u"org.freedesktop.portal.Desktop"_s);
    }
    void stop() {
        if (m_bus.isConnected()) {
            m_bus.unregisterService(u"org.freedesktop.portal.Desktop"_s);
            m_bus.unregisterObject(kPath);
        }
    }

    void change(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, u"SettingChanged"_s);
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

public slots:
    // As the portal does: the value inside one variant more than the reply's own.
    QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        if (group != u"org.freedesktop.appearance"_s || key != u"color-scheme"_s || !colorScheme) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*colorScheme)));
    }

private:
    QThread m_thread;
    QDBusConnection m_bus{QString()};
};

class PortalColorSchemeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run in a private D-Bus session";
    }

    FakeSettingsPortal portal;
};

struct ReadCase {
    const char* name;
    std::optional<QVariant> stored;
    Scheme scheme;
};

class PortalRead : public PortalColorSchemeTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(PortalRead, TheStartingSchemeIsThePortals) {
    portal.colorScheme = GetParam().stored;
    ASSERT_TRUE(portal.start());
    PortalColorScheme scheme;
    QSignalSpy changed(&scheme, &SystemColorScheme::schemeChanged);
    ASSERT_TRUE(test::eventually([&] { return portal.reads == 1; }));
    if (GetParam().scheme != Scheme::NoPreference) {
        ASSERT_TRUE(test::eventually([&] { return scheme.scheme() == GetParam().scheme; }));
        EXPECT_EQ(changed.size(), 1);
        return;
    }
    // The answer reaches the scheme before a change sent after it, and changed nothing.
    portal.change(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant(1u));
    ASSERT_TRUE(test::eventually([&] { return scheme.scheme() == Scheme::Dark; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(scheme.scheme(), Scheme::Dark);
    EXPECT_EQ(changed.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, PortalRead,
                         testing::Values(ReadCase{"Dark", QVariant(1u), Scheme::Dark},
                                         ReadCase{"Light", QVariant(2u), Scheme::Light},
                                         ReadCase{"NoPreference", QVariant(0u), Scheme::NoPreference},
                                         ReadCase{"UnknownValue", QVariant(7u), Scheme::NoPreference},
                                         ReadCase{"NotANumber", QVariant(u"dark"_s), Scheme::NoPreference},
                                         ReadCase{"NoSuchSetting", std::nullopt, Scheme::NoPreference}),
                         test::CaseName());

TEST_F(PortalColorSchemeTest, FollowsTheDesktopsChangesOfItsColourSchemeOnly) {
    portal.colorScheme = QVariant(2u);
    ASSERT_TRUE(portal.start());
    PortalColorScheme scheme;
    ASSERT_TRUE(test::eventually([&] { return scheme.scheme() == Scheme::Light; }));
    QSignalSpy changed(&scheme, &SystemColorScheme::schemeChanged);

    portal.change(u"org.freedesktop.appearance"_s, u"accent-color"_s, QVariant(1u));
    portal.change(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, QVariant(1u));
    portal.change(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant(1u));
    ASSERT_TRUE(test::eventually([&] { return changed.size() == 1; }));
    EXPECT_EQ(scheme.scheme(), Scheme::Dark);
    EXPECT_EQ(changed[0][0].value<Scheme>(), Scheme::Dark);

    portal.change(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant(0u));
    ASSERT_TRUE(test::eventually([&] { return changed.size() == 2; }));
    EXPECT_EQ(scheme.scheme(), Scheme::NoPreference);
}

TEST_F(PortalColorSchemeTest, WithoutAPortalThereIsNoPreference) {
    PortalColorScheme scheme;
    QSignalSpy changed(&scheme, &SystemColorScheme::schemeChanged);
    // A call to the missing service fails as the scheme's own reading does; both are answered in order.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s, kPath, kInterface, u"Read"_s)
        << u"org.freedesktop.appearance"_s << u"color-scheme"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(scheme.scheme(), Scheme::NoPreference);
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace
} // namespace quirevo

#include "portal_color_scheme_test.moc"
