#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "db/mobile_db_store.h"
#include "fake_path_provider.h"
#include "log_capture.h"
#include "platform/qt_keychain.h"
#include "run_task.h"

// QtKeychain.* runs inside with_secret_service.sh (a private session bus with gnome-keyring as
// Secret Service); QtKeychainWithoutSecretService.* runs with no session bus at all.
namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Pure ASCII, so its Latin-1 bytes equal its UTF-8 bytes and the byte search in the database file
// can find it.
const QString kToken = u"yFNlY3JldC1zZXJ2aWNlLXRva2VuLW9mLXRoZS1yZWFsLWtleWNoYWlu"_s;

// Runs a coroutine to its end, whatever it gives; rethrows its error.
template <typename T>
void run(QCoro::Task<T> task) {
    test::runTask([](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that can't be opened reads as empty and would pass a check that the token is absent,
    // so the opening itself is checked.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(QtKeychain, StoresReadsAndRemovesASecret) {
    QtKeychain keychain;
    const QString key = u"keychain test entry"_s;
    // A missing entry reads as `nullopt` and is no error. This also shows that no entry from an
    // earlier run is left.
    EXPECT_EQ(test::runTask(keychain.read(key)), std::nullopt);
    run(keychain.write(key, kToken));
    EXPECT_EQ(test::runTask(keychain.read(key)), kToken);
    run(keychain.remove(key));
    EXPECT_EQ(test::runTask(keychain.read(key)), std::nullopt);
    run(keychain.remove(key)); // nothing left: still fine
}

TEST(QtKeychain, LoginTokenGoesToTheSecretServiceNotIntoTheFile) {
    test::LogCapture capture;
    test::FakePathProvider paths;
    QtKeychain keychain;
    QString file;
    {
        MobileDBStore store(paths, TargetPlatform::Linux, keychain);
        run(store.openDb());
        file = store.databasePath();
        run(store.insertToken(kToken));
        EXPECT_EQ(test::runTask(store.getCurrentToken()), kToken);
    }
    EXPECT_FALSE(fileBytes(file).contains(kToken.toLatin1()));
    EXPECT_TRUE(capture.lines().filter(u"WARNING"_s).isEmpty()) << capture.lines().join(u'\n').toStdString();

    MobileDBStore next(paths, TargetPlatform::Linux, keychain);
    run(next.openDb());
    EXPECT_EQ(test::runTask(next.getCurrentToken()), kToken) << "the keychain entry outlives the process's store";
    run(next.clearTokens());
    EXPECT_EQ(test::runTask(next.getCurrentToken()), std::nullopt);
    // The entry's name contains the cleaned path of the database, so stores with different files
    // don't share a token. Reading it directly shows that `clearTokens()` emptied the keychain
    // too.
    EXPECT_EQ(test::runTask(keychain.read(u"login token "_s + QDir::cleanPath(file))), std::nullopt);
    EXPECT_TRUE(capture.lines().filter(kToken).isEmpty());
}

TEST(QtKeychainWithoutSecretService, ReportsUnavailableSoTheStoreKeepsTheTokenInItsFile) {
    QtKeychain keychain;
    const QString key = u"keychain test entry"_s;
    // All three operations throw the same type, including the removal of an entry that doesn't
    // exist. The store must absorb this, as its calls below succeed.
    EXPECT_THROW(test::runTask(keychain.read(key)), KeychainUnavailable);
    EXPECT_THROW(run(keychain.write(key, kToken)), KeychainUnavailable);
    EXPECT_THROW(run(keychain.remove(key)), KeychainUnavailable);

    test::LogCapture capture;
    test::FakePathProvider paths;
    MobileDBStore store(paths, TargetPlatform::Linux, keychain);
    run(store.openDb());
    run(store.insertToken(kToken));
    EXPECT_EQ(test::runTask(store.getCurrentToken()), kToken);
    EXPECT_TRUE(fileBytes(store.databasePath()).contains(kToken.toLatin1()));
    // Exactly one notice, although the token has been both written and read by now. The capture
    // starts after the direct keychain calls, so they can't add to it.
    EXPECT_EQ(capture.lines().filter(u"stored without a keychain"_s).size(), 1);
    run(store.clearTokens());
    EXPECT_EQ(test::runTask(store.getCurrentToken()), std::nullopt);
}

} // namespace
} // namespace quirevo
