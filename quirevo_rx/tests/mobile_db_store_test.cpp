#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "case_name.h"
#include "db/mobile_db_store.h"
#include "fake_keychain.h"
#include "fake_path_provider.h"
#include "log_capture.h"
#include "platform/desktop_path_provider.h"
#include "run_task.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

// Runs a coroutine to its end, whatever it gives; rethrows its error.
template <typename T>
void run(QCoro::Task<T> task) {
    test::runTask([](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

// Runs SQL on the file through a connection of its own, as another program would.
Rows sql(const QString& path, const QString& statement) {
    // Connection names are global to the process, and adding one under a name in use replaces the
    // older connection. The counter gives each call its own: inspect-1, inspect-2 and so on.
    static int connections = 0;
    const QString name = u"inspect-"_s + QString::number(++connections);
    Rows rows;
    {
        // The connection and the query must be gone before removeDatabase runs, or Qt warns that
        // the connection is still in use; the inner block ends their lifetime in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << path.toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i) {
                // Everything is compared as text, so the integer 200 comes back as "200" and a
                // NULL as an empty string.
                row.append(query.value(i).toString());
            }
            rows.append(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Gives only the permission bits: a regular file with st_mode 0100644 yields 0644. If stat fails,
// the zeroed struct makes the result 0 besides the recorded failure.
unsigned modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
}

// googletest builds a new fixture for each test, so paths, keychain and log are not shared between
// tests. Within one test they outlive every store, which is why log counts add up over several
// openings.
class MobileDBStoreTest : public ::testing::Test {
protected:
    // Returns only after openDb has ended, and an error from it propagates to the test. The
    // platform is an argument, so the directory rules of other systems can be tested on one
    // machine.
    std::unique_ptr<MobileDBStore> openStore(TargetPlatform platform = TargetPlatform::Linux) {
        auto store = std::make_unique<MobileDBStore>(paths, platform, keychain);
        run(store->openDb());
        return store;
    }
    QString defaultFile() const { return paths.applicationSupportDirectory() + u"/quirevo.db"_s; }
    // Counts lines containing the text anywhere, so a fragment without its level or logger name is
    // enough.
    int countLines(const QString& text) const { return capture.lines().filter(text).size(); }

    test::LogCapture capture;
    test::FakePathProvider paths;
    test::FakeKeychain keychain;
};

// The first store only leaves a file and a keychain entry behind; the two overlapping openings
// then run on a new store that has to find both.
TEST_F(MobileDBStoreTest, TwoOpeningsAtOnceBothFindTheRememberedToken) {
    {
        auto store = openStore();
        run(store->insertToken(u"dG9r"_s));
    }
    MobileDBStore store(paths, TargetPlatform::Linux, keychain);
    // QCoro tasks start running when called, not when awaited, so both openings are under way
    // before either is waited for.
    QCoro::Task<> first = store.openDb();
    QCoro::Task<> second = store.openDb();
    run(std::move(second));
    // The second opening ends only after the first has read the token: the keychain key is known.
    EXPECT_EQ(test::runTask(store.getCurrentToken()), u"dG9r"_s);
    // Awaited last so that an error in the first opening still reaches the test.
    run(std::move(first));
    // This one line stems from the store in the block above; neither of the overlapping openings
    // created tables.
    EXPECT_EQ(countLines(u"created new Users and Settings table"_s), 1);
}

TEST_F(MobileDBStoreTest, OperationsStillWaitingWhenTheStoreGoesAwayEndWithAnError) {
    auto store = openStore();
    QCoro::Task<std::optional<QString>> reading = store->getSetting(u"theme"_s);
    QCoro::Task<> writing = store->insertSetting(u"theme"_s, u"dark"_s);
    QCoro::Task<std::optional<QString>> token = store->getCurrentToken();
    store.reset();

    // Each either finished before the store went away or ends with the error; none may resume
    // into the destroyed store (that crashed, or showed as invalid reads under valgrind).
    int ended = 0;
    // Takes any task type, since two of the tasks carry a value and one does not. Only
    // DBStoreError is accepted; another exception leaves the lambda and fails the test.
    const auto settle = [&ended](auto task) {
        try {
            test::runTask(std::move(task));
        } catch (const DBStoreError&) {
        }
        // Reached after a normal end as well as after the error, because timing decides which of
        // the two a given task meets.
        ++ended;
    };
    settle(std::move(reading));
    settle(std::move(writing));
    settle(std::move(token));
    EXPECT_EQ(ended, 3);
}

TEST_F(MobileDBStoreTest, AKeychainFailureAfterTheStoreWentAwayEndsWithAnError) {
    auto store = openStore();
    keychain.hold();
    QCoro::Task<TokenStorage> writing = store->insertToken(u"dG9r"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keychain.waitingCalls() == 1; }, 5000));
    store.reset();

    // The failure must not resume into the destroyed store's own error handling.
    keychain.setAvailable(false);
    keychain.release();
    EXPECT_THROW(test::runTask(std::move(writing)), DBStoreError);
}

TEST_F(MobileDBStoreTest, FirstStartCreatesTheSchemaWithTwoDefaultsAndLaterOpensOnlyRead) {
    auto store = openStore();
    const QString file = defaultFile();
    ASSERT_EQ(store->databasePath(), file);
    // The list is exact: an AUTOINCREMENT column, for instance, would add SQLite's own
    // sqlite_sequence table to it.
    EXPECT_EQ(sql(file, u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s),
              (Rows{{u"Settings"_s}, {u"Users"_s}}));
    // Ordering by id shows the insertion order, camera_disabled before theme, while the log below
    // reads them the other way round.
    EXPECT_EQ(sql(file, u"SELECT mapKey, mapValue FROM Settings ORDER BY id"_s),
              (Rows{{u"camera_disabled"_s, u"false"_s}, {u"theme"_s, u"orbel"_s}}));
    EXPECT_TRUE(sql(file, u"SELECT * FROM Users"_s).isEmpty());
    // user_version is a number SQLite keeps in the file header for the application's use; a new
    // database would report 0 if the store did not set it.
    EXPECT_EQ(sql(file, u"PRAGMA user_version"_s), (Rows{{u"1"_s}}));
    EXPECT_EQ(store->settings(),
              (QMap<QString, QString>{{u"theme"_s, u"orbel"_s}, {u"camera_disabled"_s, u"false"_s}}));

    // The whole log is compared, so an added, dropped or reordered line fails here, including one
    // from another logger that the capture sees.
    const QStringList expected = {
        u"FINE MobileDBStore: creating Directory under \""_s + paths.applicationSupportDirectory() +
            u"\" for settings db"_s,
        u"FINE MobileDBStore: opening database file in "_s + file,
        u"FINER MobileDBStore: using FFI for windows and linux"_s,
        u"INFO MobileDBStore: created new Users and Settings table because it didnt exist yet"_s,
        u"INFO MobileDBStore: getting setting theme from database"_s,
        u"INFO MobileDBStore: getting setting camera_disabled from database"_s,
        u"FINE MobileDBStore: opened settings db with following content: {theme: orbel, camera_disabled: false}"_s,
        u"FINE MobileDBStore: currentToken: null"_s,
    };
    EXPECT_EQ(capture.lines(), expected);

    // The same store again: same database, neither creation nor opening step.
    run(store->insertSetting(u"theme"_s, u"dark"_s));
    run(store->openDb());
    // The file line is logged on each openDb call and stands at 2, whereas the content line comes
    // from the real opening alone and stays at 1.
    EXPECT_EQ(countLines(u"opening database file in "_s), 2);
    EXPECT_EQ(countLines(u"opened settings db"_s), 1);
    // The map still holds what the first opening read, although the file already says dark; a
    // repeated openDb does not refresh it.
    EXPECT_EQ(store->settings().value(u"theme"_s), u"orbel"_s);

    // The next start: reads the file it finds, creates nothing.
    store.reset();
    auto next = openStore();
    EXPECT_EQ(countLines(u"created new Users and Settings table"_s), 1);
    EXPECT_TRUE(
        capture.contains(u"opened settings db with following content: {theme: dark, camera_disabled: false}"_s));
    // Still two rows: writing theme replaced its row, and the second start added no defaults.
    EXPECT_EQ(sql(file, u"SELECT count(*) FROM Settings"_s), (Rows{{u"2"_s}}));
}

TEST_F(MobileDBStoreTest, ConcurrentOpensShareOneOpeningAndItsSettings) {
    MobileDBStore store(paths, TargetPlatform::Linux, keychain);
    // Both calls are made before either is awaited, and the second is awaited first. If it
    // returned without waiting for the shared work, the settings map would still be empty.
    auto first = store.openDb();
    auto second = store.openDb();
    run(std::move(second));
    EXPECT_EQ(store.settings().value(u"camera_disabled"_s), u"false"_s) << "the second caller waited for the reads";
    run(std::move(first));
    EXPECT_EQ(countLines(u"created new Users and Settings table"_s), 1);
    EXPECT_EQ(countLines(u"opened settings db"_s), 1);
}

// Defaults are written only when the tables are created, so a deleted row stays missing after a
// restart. The log prints null for it, while the map has no such key at all.
TEST_F(MobileDBStoreTest, MissingDefaultRowsStayOutOfTheSettingsMap) {
    // Creates the file with its defaults and closes the store again before the row is deleted from
    // outside.
    openStore().reset();
    sql(defaultFile(), u"DELETE FROM Settings WHERE mapKey = 'theme'"_s);
    auto store = openStore();
    EXPECT_EQ(store->settings(), (QMap<QString, QString>{{u"camera_disabled"_s, u"false"_s}}));
    EXPECT_TRUE(capture.contains(u"content: {theme: null, camera_disabled: false}"_s));
}

TEST_F(MobileDBStoreTest, SettingsAreReplacedPerKeyAndAbsentUntilWritten) {
    auto store = openStore();
    // A key that was never written gives nullopt, which callers can tell apart from a stored empty
    // value.
    EXPECT_EQ(test::runTask(store->getSetting(u"locale"_s)), std::nullopt);
    run(store->insertSetting(u"theme"_s, u"dark"_s));
    run(store->insertSetting(u"theme"_s, u"copyshop"_s));
    run(store->insertSetting(u"locale"_s, u"en"_s));

    EXPECT_EQ(test::runTask(store->getSetting(u"theme"_s)), u"copyshop"_s);
    EXPECT_EQ(test::runTask(store->getSetting(u"locale"_s)), u"en"_s);
    // Three writes to two keys on top of the two defaults leave three rows: theme was overwritten
    // twice and locale was added.
    EXPECT_EQ(sql(defaultFile(), u"SELECT mapKey, mapValue FROM Settings ORDER BY mapKey"_s),
              (Rows{{u"camera_disabled"_s, u"false"_s}, {u"locale"_s, u"en"_s}, {u"theme"_s, u"copyshop"_s}}));
    EXPECT_EQ(store->settings().value(u"theme"_s), u"orbel"_s) << "writing leaves the map read at opening alone";
    EXPECT_TRUE(capture.contains(u"INFO MobileDBStore: inserting settings MapEntry(theme: copyshop) in database"_s));
    EXPECT_TRUE(capture.contains(u"INFO MobileDBStore: getting setting locale from database"_s));
}

TEST_F(MobileDBStoreTest, SettingValuesAreBoundNotSpliced) {
    auto store = openStore();
    // The quote would close a string literal if the text were pasted into the statement. Using it
    // as key and value covers the insert and the lookup alike.
    const QString hostile = u"x'); DROP TABLE Users; --"_s;
    run(store->insertSetting(hostile, hostile));
    EXPECT_EQ(test::runTask(store->getSetting(hostile)), hostile);
    EXPECT_EQ(test::runTask(store->getCurrentToken()), std::nullopt) << "Users is still there";
}

TEST_F(MobileDBStoreTest, InsertingATokenTwiceKeepsOnlyTheSecond) {
    auto store = openStore();
    run(store->insertToken(u"AQID"_s));
    run(store->insertToken(u"yAEC"_s)); // bytes 200, 1, 2
    // The first token had user id 1, and that row has to be gone, not merely outranked by the
    // newer one.
    const Rows users = sql(defaultFile(), u"SELECT user_id, credit FROM Users"_s);
    EXPECT_EQ(users, (Rows{{u"200"_s, u"0"_s}}));
    EXPECT_EQ(test::runTask(store->getCurrentToken()), u"yAEC"_s);
    // The keychain must follow the table: exactly one secret, without a leftover from the replaced
    // token.
    EXPECT_EQ(keychain.secrets().values(), (QStringList{u"yAEC"_s}));
    // The log names the user id taken from the token, not the token itself.
    EXPECT_TRUE(capture.contains(u"INFO MobileDBStore: inserting token for 200 in database"_s));
}

TEST_F(MobileDBStoreTest, CurrentTokenIsAbsentOnAnEmptyTableAndTheNewestRowOtherwise) {
    auto store = openStore();
    EXPECT_EQ(test::runTask(store->getCurrentToken()), std::nullopt);
    // Rows written by hand in the plain form, ids out of order.
    sql(defaultFile(), u"INSERT INTO Users(id, user_id, token, credit) VALUES(3, 1, 'AQ==', 0), "
                       u"(9, 2, 'Ag==', 0), (5, 3, 'Aw==', 0)"_s);
    // Ids 3, 9 and 5 go in with 9 in the middle, so neither the first nor the last row inserted is
    // right; the highest id, 9, wins and yields its token.
    EXPECT_EQ(test::runTask(store->getCurrentToken()), u"Ag=="_s);
}

// One token with the user id expected from it, or nullopt when insertToken has to refuse it.
struct TokenCase {
    const char* name;
    QString token;
    std::optional<int> userId; // nullopt: refused
};

// googletest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const TokenCase& row, std::ostream* out) {
    *out << row.name;
}

class TokenDecoding : public MobileDBStoreTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenDecoding, UserIdIsTheFirstDecodedByteAndUndecodableTokensTouchNothing) {
    const TokenCase& row = GetParam();
    auto store = openStore();
    // A known token with user id 1 goes in first, so that a refused token has something it could
    // wrongly overwrite or delete.
    run(store->insertToken(u"AQID"_s));
    // Tests whether an id is present, not its value: FirstByteZero expects id 0 and belongs in
    // this branch.
    if (row.userId) {
        run(store->insertToken(row.token));
        EXPECT_EQ(sql(defaultFile(), u"SELECT user_id FROM Users"_s), (Rows{{QString::number(*row.userId)}}));
        EXPECT_EQ(test::runTask(store->getCurrentToken()), row.token);
        return;
    }
    // Refusal is an invalid_argument and has to come before any side effect: row, keychain entry
    // and log count all stay as the first insert left them.
    EXPECT_THROW(run(store->insertToken(row.token)), std::invalid_argument);
    EXPECT_EQ(sql(defaultFile(), u"SELECT user_id FROM Users"_s), (Rows{{u"1"_s}}));
    EXPECT_EQ(test::runTask(store->getCurrentToken()), u"AQID"_s);
    EXPECT_EQ(keychain.secrets().values(), (QStringList{u"AQID"_s}));
    EXPECT_EQ(countLines(u"inserting token for"_s), 1);
}

// The id is the top eight bits of the first two characters. In "_-8=" they stand for 63 and 62,
// giving 63 * 4 + 62 / 16 = 255 in whole numbers. The refused cases demand strict decoding, since
// Qt's default mode skips characters outside the alphabet and would accept several of them.
INSTANTIATE_TEST_SUITE_P(
    MobileDBStore, TokenDecoding,
    ::testing::Values(TokenCase{"FirstByte200", u"yAEC"_s, 200}, TokenCase{"FirstByteZero", u"AAEC"_s, 0},
                      TokenCase{"UrlSafeAlphabet", u"_-8="_s, 255}, TokenCase{"Padded", u"/w=="_s, 255},
                      TokenCase{"Empty", u""_s, std::nullopt}, TokenCase{"PaddingOnly", u"===="_s, std::nullopt},
                      TokenCase{"MissingPadding", u"yAE"_s, std::nullopt},
                      TokenCase{"ForeignCharacter", u"yA$C"_s, std::nullopt},
                      TokenCase{"Blank", u"yA C"_s, std::nullopt}, TokenCase{"Umlaut", u"yAÄC"_s, std::nullopt},
                      TokenCase{"PaddingInside", u"yA=C"_s, std::nullopt}),
    test::CaseName());

struct PlatformCase {
    const char* name;
    TargetPlatform platform;
    bool applicationSupport; // else the databases folder
};

void PrintTo(const PlatformCase& row, std::ostream* out) {
    *out << row.name;
}

class DirectoryChoice : public MobileDBStoreTest, public ::testing::WithParamInterface<PlatformCase> {};

// The platform alone decides the directory, whatever system the test runs on, and the file must
// really exist there.
TEST_P(DirectoryChoice, DesktopsOfUnixKindUseApplicationSupportOthersTheDatabasesFolder) {
    const PlatformCase& row = GetParam();
    auto store = openStore(row.platform);
    const QString directory = row.applicationSupport ? paths.applicationSupportDirectory() : paths.databasesDirectory();
    EXPECT_EQ(store->databasePath(), directory + u"/quirevo.db"_s);
    EXPECT_TRUE(QFile::exists(directory + u"/quirevo.db"_s));
    // The FFI line follows a different split than the directory: Windows logs it like Linux but
    // keeps its file in the databases folder.
    EXPECT_EQ(countLines(u"using FFI"_s),
              row.platform == TargetPlatform::Linux || row.platform == TargetPlatform::Windows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(MobileDBStore, DirectoryChoice,
                         ::testing::Values(PlatformCase{"Linux", TargetPlatform::Linux, true},
                                           PlatformCase{"MacOS", TargetPlatform::MacOs, true},
                                           PlatformCase{"Windows", TargetPlatform::Windows, false},
                                           PlatformCase{"Android", TargetPlatform::Android, false},
                                           PlatformCase{"IOS", TargetPlatform::Ios, false}),
                         test::CaseName());

// Tests run as root, for whom no permission bit makes a directory unreadable; a path below a
// regular file can be neither created nor listed, for anyone.
TEST_F(MobileDBStoreTest, UnusableDefaultDirectoryFallsBackToDocumentsDatabases) {
    QFile blocker(paths.root() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to be set before the store opens. The path leads through a regular file, so creating the
    // directory fails.
    paths.setApplicationSupportDirectory(blocker.fileName() + u"/support"_s);

    auto store = openStore();
    // The doubled slash is part of the string the store reports, so it is compared exactly; the
    // file system treats it as one, as the next check shows.
    EXPECT_EQ(store->databasePath(), paths.documentsDirectory() + u"/databases//quirevo.db"_s);
    EXPECT_TRUE(QFile::exists(paths.documentsDirectory() + u"/databases/quirevo.db"_s));
    EXPECT_EQ(store->settings().value(u"theme"_s), u"orbel"_s);
    EXPECT_EQ(capture.lines().filter(u"SEVERE MobileDBStore: "_s).size(), 1);
    EXPECT_TRUE(capture.contains(u"SEVERE MobileDBStore: cannot create the directory \""_s + blocker.fileName()));

    // Without a usable fallback either, openDb itself fails.
    paths.setDocumentsDirectory(blocker.fileName() + u"/documents"_s);
    // Now both candidates lie below the blocker. A new store is used because the first one is
    // already open.
    MobileDBStore stuck(paths, TargetPlatform::Linux, keychain);
    EXPECT_THROW(run(stuck.openDb()), DBStoreError);
}

TEST_F(MobileDBStoreTest, DamagedFileIsSetAsideAndReplacedByAFreshDatabase) {
    // No store has run yet, so the directory must be made by hand before the damaged file can be
    // placed in it.
    ASSERT_TRUE(QDir().mkpath(paths.applicationSupportDirectory()));
    QByteArray garbage(8192, Qt::Uninitialized);
    // The fixed seed produces the same bytes on every run, so the outcome does not depend on
    // chance. bounded(256) gives 0 to 255, covering each byte value.
    QRandomGenerator generator(42);
    for (char& c : garbage) {
        c = static_cast<char>(generator.bounded(256));
    }
    QFile damaged(defaultFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(garbage);
    damaged.close();

    auto store = openStore();
    // The part of the name after the dash is left to the store, hence the wildcard; exactly one
    // such file may exist.
    const QStringList aside = QDir(paths.applicationSupportDirectory()).entryList({u"quirevo.db.damaged-*"_s});
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = paths.applicationSupportDirectory() + u'/' + aside.first();
    EXPECT_EQ(fileBytes(asidePath), garbage) << "the damaged file is kept as it was";
    EXPECT_EQ(sql(defaultFile(), u"SELECT mapKey, mapValue FROM Settings ORDER BY id"_s),
              (Rows{{u"camera_disabled"_s, u"false"_s}, {u"theme"_s, u"orbel"_s}}));
    EXPECT_EQ(store->settings().value(u"theme"_s), u"orbel"_s);
    const QStringList warnings = capture.lines().filter(u"WARNING MobileDBStore: "_s);
    ASSERT_EQ(warnings.size(), 1);
    // The warning must name the new path, since it tells the user where the old data went.
    EXPECT_TRUE(warnings.first().contains(asidePath)) << warnings.first().toStdString();
    run(store->insertToken(u"AQID"_s));
    EXPECT_EQ(test::runTask(store->getCurrentToken()), u"AQID"_s);
}

// procfs exists and can be listed, but no file can be created in it, not even by root.
TEST_F(MobileDBStoreTest, WithoutADatabaseEveryOperationFailsAndNothingReachesTheKeychain) {
    paths.setApplicationSupportDirectory(u"/proc/self"_s);
    // Opening does not throw here, unlike the case with no usable directory: the store comes up
    // without a database, logs one SEVERE line and fails in each later operation.
    auto store = openStore();
    EXPECT_EQ(capture.lines().filter(u"SEVERE MobileDBStore: "_s).size(), 1);
    EXPECT_TRUE(store->settings().isEmpty());
    EXPECT_THROW(test::runTask(store->getCurrentToken()), DBStoreError);
    EXPECT_THROW(run(store->insertToken(u"AQID"_s)), DBStoreError);
    EXPECT_THROW(run(store->clearTokens()), DBStoreError);
    EXPECT_THROW(test::runTask(store->getSetting(u"locale"_s)), DBStoreError);
    EXPECT_THROW(run(store->insertSetting(u"locale"_s, u"de"_s)), DBStoreError);
    // insertToken must fail before it hands over the secret, or the keychain would hold a token
    // that no row refers to.
    EXPECT_TRUE(keychain.secrets().isEmpty());
}

// A token long enough that finding it in a file cannot be chance.
const QString kToken = u"yEJ1Zy1ib3VudGlmdWwtdG9rZW4tZm9yLXRoZS1rZXljaGFpbi10ZXN0"_s;

TEST_F(MobileDBStoreTest, TokenLivesInTheKeychainAndNeverInTheFile) {
    auto store = openStore();
    EXPECT_EQ(test::runTask(store->insertToken(kToken)), TokenStorage::Keychain);
    EXPECT_EQ(keychain.secrets().values(), (QStringList{kToken}));
    EXPECT_FALSE(fileBytes(defaultFile()).contains(kToken.toLatin1()));
    EXPECT_EQ(sql(defaultFile(), u"SELECT user_id, credit FROM Users"_s), (Rows{{u"200"_s, u"0"_s}}));
    EXPECT_EQ(test::runTask(store->getCurrentToken()), kToken);

    store.reset();
    store = openStore();
    EXPECT_TRUE(capture.contains(u"FINE MobileDBStore: currentToken: ***"_s));

    keychain.setAvailable(false);
    EXPECT_EQ(test::runTask(store->getCurrentToken()), std::nullopt) << "an unreachable keychain gives no token";
    keychain.setAvailable(true);
    keychain.clear();
    EXPECT_EQ(test::runTask(store->getCurrentToken()), std::nullopt) << "a removed entry gives no token";

    run(store->insertToken(kToken));
    run(store->clearTokens());
    EXPECT_TRUE(keychain.secrets().isEmpty());
    EXPECT_TRUE(sql(defaultFile(), u"SELECT * FROM Users"_s).isEmpty());
    EXPECT_EQ(test::runTask(store->getCurrentToken()), std::nullopt);
    EXPECT_TRUE(capture.lines().filter(kToken).isEmpty());
}

// Sets a process umask for its lifetime, so that modes show what the store chose.
class Umask {
public:
    // umask returns the mask it replaces, and the destructor puts that one back. The mask belongs
    // to the whole process, so without this later tests would inherit it.
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    // A copy would restore the old mask a second time, possibly while another Umask is in force.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_previous;
};

enum class KeychainKind { missing, refusing };

struct FileCase {
    const char* name;
    KeychainKind keychain;
    TokenStorage storage;
};

class TokenInTheFile : public MobileDBStoreTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(TokenInTheFile, StaysInAFileOnlyItsUserCanReadAndSaysSo) {
    const Umask permissive(022);
    if (GetParam().keychain == KeychainKind::missing) {
        keychain.setAvailable(false);
    } else {
        keychain.setRefusing(true);
    }
    auto store = openStore();
    ASSERT_EQ(modeOf(defaultFile()), 0644u) << "the file is only closed when a token needs it";
    EXPECT_EQ(test::runTask(store->insertToken(kToken)), GetParam().storage);

    EXPECT_TRUE(fileBytes(defaultFile()).contains(kToken.toLatin1()));
    EXPECT_EQ(modeOf(defaultFile()), 0600u);
    EXPECT_EQ(modeOf(paths.applicationSupportDirectory()), 0700u);
    EXPECT_EQ(capture.lines().filter(u"WARNING MobileDBStore: "_s).filter(u"stored without a keychain"_s).size(), 1);
    EXPECT_TRUE(keychain.secrets().isEmpty());
    EXPECT_EQ(test::runTask(store->getCurrentToken()), kToken);

    store.reset();
    store = openStore();
    EXPECT_TRUE(capture.contains(u"FINE MobileDBStore: currentToken: ***"_s));
    run(store->clearTokens());
    EXPECT_FALSE(fileBytes(defaultFile()).contains(kToken.toLatin1())) << "no copy left in freed pages";
    EXPECT_TRUE(capture.lines().filter(kToken).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    MobileDBStore, TokenInTheFile,
    ::testing::Values(FileCase{"NoKeychain", KeychainKind::missing, TokenStorage::FileWithoutKeychain},
                      FileCase{"LockedKeychainRefuses", KeychainKind::refusing, TokenStorage::FileKeychainRefused}),
    test::CaseName());

TEST(DesktopPathProvider, DataDirectoryHoldsTheDatabase) {
    // Declared first and so destroyed last: the store closes its file before the directory is
    // removed.
    QTemporaryDir root;
    // A path relative to the working directory, for example ../../tmp/x/data seen from /a/b, must
    // come back absolute, or a later change of directory would move the database.
    const QString relative = QDir::current().relativeFilePath(root.filePath(u"data"_s));
    DesktopPathProvider withDataDir(relative);
    EXPECT_EQ(withDataDir.applicationSupportDirectory(), root.filePath(u"data"_s));
    EXPECT_EQ(withDataDir.databasesDirectory(), root.filePath(u"data"_s));

    DesktopPathProvider plain;
    EXPECT_EQ(plain.applicationSupportDirectory(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_NE(plain.databasesDirectory(), plain.applicationSupportDirectory());

    test::FakeKeychain keychain;
    // Windows is chosen because it takes the databases folder, so this checks that the data
    // directory replaces that one too.
    MobileDBStore store(withDataDir, TargetPlatform::Windows, keychain);
    run(store.openDb());
    EXPECT_EQ(store.databasePath(), root.filePath(u"data/quirevo.db"_s));
}

} // namespace
} // namespace quirevo
