#include "mobile_db_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <system_error>

#include <qcoro/qcorofuture.h>

#include "common/text_form.h"
#include "platform/keychain.h"
#include "platform/path_provider.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// "@" is outside the Base64 alphabet, so this marker in the token column can never be mistaken
// for a token that had to be kept in the file itself.
const QString kKeychainMarker = u"@keychain"_s;

// A type of its own, so that chooseDatabasePath() can catch directory trouble and try its fallback
// without catching other store errors.
class FileSystemError final : public DBStoreError {
public:
    explicit FileSystemError(const QString& message)
        : DBStoreError(message.toStdString()) {}
};

[[noreturn]] void fail(const QString& message) {
    throw DBStoreError(message.toStdString());
}

// An operation that was still waiting when the store went away.
class StoreClosed final : public DBStoreError {
public:
    StoreClosed()
        : DBStoreError("the local store was closed") {}
};

// Resumes a store operation only while the store exists: whatever is still waiting when the
// program tears the store down ends with StoreClosed instead of touching freed memory, whether
// the awaited step succeeded or failed.
template <typename R, typename Awaitable>
QCoro::Task<R> untilClosed(std::shared_ptr<const bool> alive, Awaitable awaited) {
    // The failure is kept instead of rethrown at once so that the flag is looked at first: a job
    // that fails after the store is gone ends with StoreClosed. The flag is a shared copy and
    // therefore outlives the store.
    std::exception_ptr failure;
    if constexpr (std::is_void_v<R>) {
        try {
            co_await std::move(awaited);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive) {
            throw StoreClosed();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<R> result;
        try {
            result = co_await std::move(awaited);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive) {
            throw StoreClosed();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return std::move(*result);
    }
}

QString describe(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// The user id is the first byte of the token's Base64 decoding. Both alphabets are accepted,
// padding is not optional.
std::optional<int> userIdOf(const QString& token) {
    // The length is tested here because Qt's decoder accepts missing padding: "Kg==" gives the
    // byte 42, while "Kg" is turned down.
    if (token.isEmpty() || token.size() % 4 != 0) {
        return std::nullopt;
    }
    // Characters outside Latin-1 become '?', which is no Base64 either.
    QByteArray bytes = token.toLatin1();
    // Maps the URL alphabet onto the standard one, so a single decoding call serves both.
    bytes.replace('-', '+').replace('_', '/');
    const auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    // The cast keeps the id within 0 to 255: "yA==" yields 200, where a signed char would yield
    // -56.
    return static_cast<unsigned char>(decoded.decoded.at(0));
}

// Binds the values to the question marks in order and turns a failed prepare or exec into a
// DBStoreError. The returned query stands before its first row, so callers must call next() before
// reading.
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        fail(query.lastError().text());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        fail(query.lastError().text());
    }
    return query;
}

// Commits when the body returns, and rolls back and passes the exception on when it throws. Calls
// must not be nested, since SQLite refuses to begin a transaction inside another.
template <typename Body>
void inTransaction(QSqlDatabase& db, Body&& body) {
    if (!db.transaction()) {
        fail(db.lastError().text());
    }
    try {
        body();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The text is saved before the rollback, which may replace the last error. The rollback is
        // needed because a failed commit can leave the transaction open.
        const QString error = db.lastError().text();
        db.rollback();
        fail(error);
    }
}

// Carries the result of opening from the worker back to openDb(), which does the logging and
// decides whether the token and settings have to be loaded.
struct OpenOutcome {
    bool alreadyOpen = false;
    bool created = false;
    QString setAsidePath;
    QString damage;
};

void logOutcome(const Logger& log, const OpenOutcome& outcome) {
    if (!outcome.setAsidePath.isEmpty()) {
        log.warning(u"the database file could not be read ("_s + outcome.damage + u"); set it aside as "_s +
                    outcome.setAsidePath + u" and created a new one"_s);
    }
    if (outcome.created) {
        log.info(u"created new Users and Settings table because it didnt exist yet"_s);
    }
}

OpenOutcome openFile(QSqlDatabase& db, const QString& path) {
    // Opening the same path again keeps the connection and skips the checks; openDb() then skips
    // loading too.
    if (db.isOpen() && db.databaseName() == path) {
        return {.alreadyOpen = true};
    }
    db.close();
    db.setDatabaseName(path);
    if (!db.open()) {
        fail(db.lastError().text());
    }
    OpenOutcome outcome;
    try {
        // Deleted rows (an old token kept without a keychain) must not linger in free pages.
        run(db, u"PRAGMA secure_delete = ON"_s);
        QSqlQuery check = run(db, u"PRAGMA quick_check"_s);
        if (!check.next() || check.value(0).toString() != u"ok"_s) {
            fail(u"database check failed: "_s + check.value(0).toString());
        }
        QSqlQuery version = run(db, u"PRAGMA user_version"_s);
        if (!version.next()) {
            fail(version.lastError().text());
        }
        // A new SQLite file has user_version 0. The tables, the two default settings and the
        // version 1 are written in one transaction, so a failure halfway leaves version 0 and no
        // partial schema.
        if (version.value(0).toInt() == 0) {
            inTransaction(db, [&] {
                run(db, u"CREATE TABLE Users(id INTEGER PRIMARY KEY, user_id INTEGER, token TEXT, credit INTEGER)"_s);
                run(db, u"CREATE TABLE Settings(id INTEGER PRIMARY KEY, mapKey TEXT, mapValue TEXT)"_s);
                run(db, u"INSERT INTO Settings(mapKey,mapValue) VALUES(\"camera_disabled\",\"false\")"_s);
                run(db, u"INSERT INTO Settings(mapKey,mapValue) VALUES(\"theme\",\"orbel\")"_s);
                run(db, u"PRAGMA user_version = 1"_s);
            });
            outcome.created = true;
        }
        // A file that is a database but not ours fails here instead of in every later call.
        run(db, u"SELECT id, user_id, token, credit FROM Users LIMIT 0"_s);
        run(db, u"SELECT id, mapKey, mapValue FROM Settings LIMIT 0"_s);
    } catch (...) {
        // The queries of the try block are already destroyed here, so none is still using the
        // connection when it closes. Closing also lets openOrRecover() move the file.
        db.close();
        throw;
    }
    return outcome;
}

// Moves the damaged file and its journal files out of the way, so that a stale journal is not
// replayed into the new database.
QString setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString aside = path + u".damaged-"_s + stamp;
    // A second damaged file within the same second gets the suffix "-2", the next one "-3", so an
    // earlier copy is kept.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + u".damaged-"_s + stamp + u'-' + QString::number(n);
    }
    // The main file goes first: if it cannot be moved, the journal files stay beside it and the
    // failure is reported.
    if (!QDir().rename(path, aside)) {
        fail(u"cannot move "_s + path + u" aside"_s);
    }
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(path + suffix)) {
            QDir().rename(path + suffix, aside + suffix);
        }
    }
    return aside;
}

OpenOutcome openOrRecover(QSqlDatabase& db, const QString& path) {
    try {
        return openFile(db, path);
    } catch (const DBStoreError& damage) {
        // With no file at the path there is nothing to set aside, for example when the directory
        // does not let one be created, so the first error stands.
        if (!QFileInfo::exists(path)) {
            throw;
        }
        OpenOutcome outcome;
        outcome.setAsidePath = setAside(path);
        outcome.damage = describe(damage);
        // Runs once only: if the new file cannot be opened either, that error goes to the caller.
        const OpenOutcome fresh = openFile(db, path);
        outcome.created = fresh.created;
        return outcome;
    }
}

// Leaves the directory as 0700 and the file as 0600 in Unix terms. The owner's execute right is
// what allows entering the directory, and closing the directory to others also covers the journal
// files SQLite puts next to the database.
void restrictToOwner(const QString& path) {
    const QString directory = QFileInfo(path).absolutePath();
    if (!QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        fail(u"cannot restrict the access to "_s + path);
    }
}

// The one login row; `stored` is the token or, when the keychain holds it, the marker.
void writeTokenRow(QSqlDatabase& db, const QString& stored, int userId, bool inKeychain, const QString& path) {
    if (!inKeychain) {
        restrictToOwner(path);
    }
    inTransaction(db, [&] {
        run(db, u"DELETE FROM Users WHERE id > ?"_s, {0});
        run(db, u"INSERT INTO Users(user_id, token, credit) VALUES(?, ?, ?)"_s, {userId, stored, 0});
    });
}

// Qt registers connections by name for the whole process, so each store needs its own name,
// "MobileDBStore-1" for the first.
QString nextConnectionName() {
    static std::atomic<int> counter = 0;
    return u"MobileDBStore-"_s + QString::number(++counter);
}

} // namespace

// Starts the worker but opens nothing. The context object lives in the worker thread, so every
// lambda invoked on it runs there, one after another in the order queued.
MobileDBStore::MobileDBStore(PathProvider& paths, TargetPlatform platform, Keychain& keychain)
    : m_paths(paths)
    , m_platform(platform)
    , m_keychain(keychain)
    , m_log(u"MobileDBStore"_s)
    , m_connectionName(nextConnectionName())
    , m_worker(std::make_unique<QThread>())
    , m_workerContext(std::make_unique<QObject>()) {
    m_worker->setObjectName(m_connectionName);
    m_workerContext->moveToThread(m_worker.get());
    m_worker->start();
}

// The flag is cleared first, so operations resumed later see that the store is gone. The blocking
// call waits for the worker, so destroying the store on the worker thread itself would deadlock.
MobileDBStore::~MobileDBStore() {
    *m_alive = false;
    // The connection belongs to the worker thread and has to be closed there; earlier jobs run first.
    QMetaObject::invokeMethod(
        m_workerContext.get(),
        [name = m_connectionName] {
            // The connection is missing if no job ever ran, as the first job creates it. The
            // temporary handle ends with the close statement, before removeDatabase(), which wants
            // no handle left in use.
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        },
        Qt::BlockingQueuedConnection);
    m_worker->quit();
    m_worker->wait();
}

template <typename R>
QFuture<R> MobileDBStore::onWorker(std::function<R(QSqlDatabase&)> work, bool needsOpenDatabase) {
    // QPromise can only be moved; sharing it keeps the queued lambda copyable. The lambda captures
    // the connection name instead of the store.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_workerContext.get(),
        [promise, work = std::move(work), name = m_connectionName, needsOpenDatabase] {
            try {
                QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                               : QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
                if (needsOpenDatabase && !db.isOpen()) {
                    fail(u"no database open"_s);
                }
                if constexpr (std::is_void_v<R>) {
                    work(db);
                } else {
                    promise->addResult(work(db));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Reached after a result and after an exception alike, so the waiting coroutine is
            // resumed either way.
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

// A custom path wins over the platform's default directory. An existing directory counts as
// success, since mkpath() returns true for it.
QString MobileDBStore::_getDbDirectory(const std::optional<QString>& customPath) const {
    QString path = customPath.value_or(m_platform == TargetPlatform::Linux || m_platform == TargetPlatform::MacOs
                                           ? m_paths.applicationSupportDirectory()
                                           : m_paths.databasesDirectory());
    if (!QDir().mkpath(path)) {
        throw FileSystemError(u"cannot create the directory \""_s + path + u'"');
    }
    m_log.fine(u"creating Directory under \""_s + path + u"\" for settings db"_s);
    return path;
}

QString MobileDBStore::chooseDatabasePath() const {
    QString directory;
    // A default directory that cannot be created is as unusable as one that cannot be listed.
    try {
        directory = _getDbDirectory(std::nullopt);
        std::error_code error;
        // The iterator is built only to learn whether the directory can be read; with an error
        // code it reports failure without throwing.
        std::filesystem::directory_iterator listing(QFile::encodeName(directory).toStdString(), error);
        if (error) {
            throw FileSystemError(u"cannot list the directory \""_s + directory + u"\": "_s +
                                  QString::fromStdString(error.message()));
        }
    } catch (const FileSystemError& error) {
        m_log.severe(describe(error));
        // If this directory cannot be created either, the exception leaves openDb() itself,
        // because the path is chosen outside its try blocks.
        directory = _getDbDirectory(m_paths.documentsDirectory() + u"/databases/"_s);
    }
    return directory + u"/quirevo.db"_s;
}

QCoro::Task<> MobileDBStore::openDb() {
    const QString path = chooseDatabasePath();
    m_log.fine(u"opening database file in "_s + path);
    if (m_platform == TargetPlatform::Linux || m_platform == TargetPlatform::Windows) {
        m_log.finer(u"using FFI for windows and linux"_s);
    }
    if (!m_opening.isFinished()) {
        // The app shell and the root screen both open at start; the second waits for the first
        // opening to have read the token and the settings.
        QCoro::Task<> first = untilClosed<void>(m_alive, m_opening);
        co_await std::move(first);
        co_return;
    }
    QPromise<void> opening;
    m_opening = opening.future();
    opening.start();

    // GCC 12: see docs/logic_units.md, coroutine checklist (temporaries in a co_await).
    QFuture<OpenOutcome> job =
        onWorker<OpenOutcome>([path](QSqlDatabase& db) { return openOrRecover(db, path); }, false);
    QCoro::Task<OpenOutcome> opened = untilClosed<OpenOutcome>(m_alive, std::move(job));
    OpenOutcome outcome;
    try {
        outcome = co_await std::move(opened);
    } catch (const StoreClosed&) {
        throw;
    } catch (const std::exception& error) {
        m_databasePath.clear();
        m_log.severe(describe(error));
        opening.finish();
        co_return;
    }
    if (outcome.alreadyOpen) {
        opening.finish();
        co_return;
    }

    m_databasePath = path;
    logOutcome(m_log, outcome);

    bool loaded = true;
    try {
        co_await _onOpenDb();
    } catch (const StoreClosed&) {
        throw;
    } catch (const std::exception& error) {
        loaded = false;
        m_log.severe(describe(error));
    }
    if (!loaded) {
        m_databasePath.clear();
        QFuture<void> closing = onWorker<void>([](QSqlDatabase& db) { db.close(); }, false);
        QCoro::Task<> closed = untilClosed<void>(m_alive, std::move(closing));
        co_await std::move(closed);
    }
    opening.finish();
}

// All reads finish before m_settings changes, so a failed read leaves the map as it was. Removing
// both keys first keeps a value from an earlier opening from surviving when its row is missing
// now.
QCoro::Task<> MobileDBStore::_onOpenDb() {
    m_currentToken = co_await getCurrentToken();
    const QString themeKey = u"theme"_s;
    const QString cameraKey = u"camera_disabled"_s;
    const std::optional<QString> theme = co_await getSetting(themeKey);
    const std::optional<QString> camera = co_await getSetting(cameraKey);
    m_settings.remove(u"theme"_s);
    m_settings.remove(u"camera_disabled"_s);
    if (theme) {
        m_settings.insert(u"theme"_s, *theme);
    }
    if (camera) {
        m_settings.insert(u"camera_disabled"_s, *camera);
    }
    m_log.fine(u"opened settings db with following content: "_s +
               TextMap().text(u"theme", theme).text(u"camera_disabled", camera).toString());
    m_log.fine(u"currentToken: "_s + (m_currentToken ? kMaskedText.toString() : u"null"_s));
}

// One entry per database file, so that separate data directories keep separate logins.
QString MobileDBStore::tokenKey() const {
    // Cleaning the path gives one spelling per file: the fallback directory ends in a slash, so
    // "/docs/databases//quirevo.db" becomes "/docs/databases/quirevo.db".
    return u"login token "_s + QDir::cleanPath(m_databasePath);
}

// A stored value other than the marker is the token itself and is returned as it is. For the
// marker the keychain is asked, and a KeychainError there counts as having no token, while
// database errors reach the caller.
QCoro::Task<std::optional<QString>> MobileDBStore::getCurrentToken() {
    QFuture<std::optional<QString>> job =
        onWorker<std::optional<QString>>([](QSqlDatabase& db) -> std::optional<QString> {
            QSqlQuery query = run(db, u"SELECT token FROM Users ORDER BY id DESC LIMIT 1"_s);
            if (!query.next() || query.value(0).isNull()) {
                return std::nullopt;
            }
            return query.value(0).toString();
        });
    QCoro::Task<std::optional<QString>> selected = untilClosed<std::optional<QString>>(m_alive, std::move(job));
    const std::optional<QString> stored = co_await std::move(selected);
    if (!stored || *stored != kKeychainMarker) {
        co_return stored;
    }
    const QString key = tokenKey();
    try {
        QCoro::Task<std::optional<QString>> read = untilClosed<std::optional<QString>>(m_alive, m_keychain.read(key));
        co_return co_await std::move(read);
    } catch (const KeychainError& error) {
        m_log.warning(u"the stored login token cannot be read from the keychain: "_s + describe(error));
    }
    co_return std::nullopt;
}

QCoro::Task<TokenStorage> MobileDBStore::insertToken(QString token) {
    const std::optional<int> userId = userIdOf(token);
    if (!userId) {
        throw std::invalid_argument("the login token is not Base64 or decodes to no bytes");
    }
    m_log.info(u"inserting token for "_s + QString::number(*userId) + u" in database"_s);
    if (m_databasePath.isEmpty()) {
        fail(u"no database open"_s);
    }

    const QString key = tokenKey();
    const QString path = m_databasePath;
    QString stored = kKeychainMarker;
    TokenStorage storage = TokenStorage::Keychain;
    try {
        QCoro::Task<> written = untilClosed<void>(m_alive, m_keychain.write(key, token));
        co_await std::move(written);
    } catch (const KeychainUnavailable& error) {
        stored = token;
        storage = TokenStorage::FileWithoutKeychain;
        m_log.warning(u"no keychain reachable ("_s + describe(error) +
                      u"): the login token is stored without a "_s
                      u"keychain in "_s +
                      path + u", readable by this user only"_s);
    } catch (const KeychainError& error) {
        // A locked store whose unlocking was declined: the user chose to be remembered, and is told.
        stored = token;
        storage = TokenStorage::FileKeychainRefused;
        m_log.warning(u"the keychain refused the login token ("_s + describe(error) +
                      u"): it is stored without a keychain in "_s + path + u", readable by this user only"_s);
    }
    const bool inKeychain = storage == TokenStorage::Keychain;

    QFuture<void> job = onWorker<void>([stored, userId = *userId, inKeychain, path](QSqlDatabase& db) {
        writeTokenRow(db, stored, userId, inKeychain, path);
    });
    QCoro::Task<> inserted = untilClosed<void>(m_alive, std::move(job));
    std::exception_ptr failure;
    try {
        co_await std::move(inserted);
    } catch (const StoreClosed&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No row points at the keychain entry now; do not leave the secret there.
        if (inKeychain) {
            co_await forgetKeychainToken(key);
        }
        std::rethrow_exception(failure);
    }
    co_return storage;
}

// The row goes first: if that fails, the keychain entry is left alone and the login stays usable.
// Once the row is gone, getCurrentToken() finds no token even if the entry could not be removed.
QCoro::Task<> MobileDBStore::clearTokens() {
    m_log.info(u"clearing tokens..."_s);
    QFuture<void> job = onWorker<void>(
        [](QSqlDatabase& db) { inTransaction(db, [&] { run(db, u"DELETE FROM Users WHERE id > ?"_s, {0}); }); });
    QCoro::Task<> cleared = untilClosed<void>(m_alive, std::move(job));
    co_await std::move(cleared);
    const QString key = tokenKey();
    co_await forgetKeychainToken(key);
}

// Does its best and only logs a KeychainError, so the caller's own result stands. The key is a
// reference, so callers must keep it alive until this task ends, as both do with a local variable.
QCoro::Task<> MobileDBStore::forgetKeychainToken(const QString& key) {
    try {
        QCoro::Task<> removed = untilClosed<void>(m_alive, m_keychain.remove(key));
        co_await std::move(removed);
    } catch (const KeychainUnavailable&) {
        // Nothing can be in a store that cannot be reached from here.
    } catch (const KeychainError& error) {
        m_log.warning(u"the login token could not be removed from the keychain: "_s + describe(error));
    }
}

QCoro::Task<std::optional<QString>> MobileDBStore::getSetting(QString key) {
    m_log.info(u"getting setting "_s + key + u" from database"_s);
    QFuture<std::optional<QString>> job =
        onWorker<std::optional<QString>>([key](QSqlDatabase& db) -> std::optional<QString> {
            QSqlQuery query = run(db, u"SELECT mapValue FROM Settings WHERE mapKey = ?"_s, {key});
            // A missing row and a NULL value look the same to the caller.
            if (!query.next() || query.value(0).isNull()) {
                return std::nullopt;
            }
            return query.value(0).toString();
        });
    QCoro::Task<std::optional<QString>> selected = untilClosed<std::optional<QString>>(m_alive, std::move(job));
    co_return co_await std::move(selected);
}

QCoro::Task<> MobileDBStore::insertSetting(QString key, QString value) {
    m_log.info(u"inserting settings MapEntry("_s + key + u": "_s + value + u") in database"_s);
    QFuture<void> job = onWorker<void>([key, value](QSqlDatabase& db) {
        inTransaction(db, [&] {
            // The mapKey column has no unique constraint, so an insert alone would add a second
            // row for the key. The transaction keeps the old value if the insert fails.
            run(db, u"DELETE FROM Settings WHERE mapKey = ?"_s, {key});
            run(db, u"INSERT INTO Settings(mapKey, mapValue) VALUES(?, ?)"_s, {key, value});
        });
    });
    QCoro::Task<> written = untilClosed<void>(m_alive, std::move(job));
    co_await std::move(written);
}

} // namespace quirevo
