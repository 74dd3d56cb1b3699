/*
 * Opens the SQLite file, creates the tables on first use and runs statements for the request
 * threads. A call goes through query, which prepares, binds, steps and copies the rows out, so no
 * SQLite memory leaves this class; queryOne, execute and insert build on it. They share one
 * connection and one recursive mutex, which lets execute, insert and whole transactions keep the
 * lock while query takes it again. SQLite errors become exceptions.
 */
#include "database.h"

#include <stdexcept>

#include <sqlite3.h>

#include "private_files.h"

namespace quirevo::backend {

namespace {

// Stored in the file as user_version. A file with another non-zero number is refused by migrate,
// so changing this needs a migration step there as well.
constexpr int kSchemaVersion = 1;

// AUTOINCREMENT keeps ids of deleted rows from being given out again. Deleting a user takes
// tokens, jobs, uploads, journal and payments along, while prints holds plain ids without
// REFERENCES, so its rows remain when the user or the job is gone.
constexpr const char* kSchema = R"sql(
CREATE TABLE users(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    card INTEGER NOT NULL UNIQUE,
    pin INTEGER NOT NULL,
    options TEXT NOT NULL
);
CREATE TABLE tokens(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    hash TEXT NOT NULL UNIQUE,
    user_agent TEXT NOT NULL,
    ip TEXT NOT NULL,
    location TEXT NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
CREATE TABLE jobs(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created INTEGER NOT NULL,
    document TEXT NOT NULL,
    filename TEXT NOT NULL,
    title TEXT NOT NULL,
    pagecount INTEGER NOT NULL,
    colored INTEGER NOT NULL,
    a3 INTEGER NOT NULL,
    landscape INTEGER NOT NULL,
    options TEXT NOT NULL,
    origin TEXT NOT NULL
);
CREATE INDEX jobs_by_user ON jobs(user_id);
CREATE TABLE uploads(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    uid TEXT NOT NULL UNIQUE,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    filename TEXT NOT NULL,
    document TEXT NOT NULL,
    options TEXT NOT NULL,
    rasterise INTEGER NOT NULL,
    ready_at_ms INTEGER NOT NULL
);
CREATE TABLE journal(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    value INTEGER NOT NULL,
    description TEXT NOT NULL,
    without_receipt INTEGER NOT NULL,
    admin_id INTEGER NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX journal_by_user ON journal(user_id);
CREATE TABLE codes(
    hash TEXT PRIMARY KEY,
    value INTEGER NOT NULL,
    created INTEGER NOT NULL,
    used_by INTEGER,
    used_at INTEGER
);
CREATE TABLE printers(
    device INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);
CREATE TABLE prints(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    device INTEGER NOT NULL,
    job_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    options TEXT NOT NULL,
    price INTEGER NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE payments(
    id TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    amount INTEGER NOT NULL,
    state TEXT NOT NULL,
    created INTEGER NOT NULL
);
)sql";

// Finalizes the statement on every way out of query, exceptions included; finalizing a null handle
// does nothing.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// The message is copied into the exception before unwinding finalizes the statement.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Database::Database(const std::filesystem::path& file) {
    // SQLite creates its files readable for everyone; its journal files take the database's mode.
    private_files::ensureFile(file);
    // SQLite passes the database's mode on only when it creates these files, so ones left by an
    // earlier run are handled separately, before the open.
    for (const char* sidecar : {"-wal", "-shm", "-journal"}) {
        private_files::closeFile(file.string() + sidecar);
    }
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // Even a failed open usually leaves a handle that carries the message and has to be
        // closed. It is closed here because the destructor does not run when a constructor throws,
        // and the text is copied first because it belongs to the handle.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open database " + file.string() + ": " + message);
    }
    // If another connection holds a lock, statements wait up to 5 seconds before they fail as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    migrate();
}

Database::~Database() {
    sqlite3_close(m_db);
}

// Takes no lock itself: it runs while the object is being built, or within transaction, which
// holds the mutex.
void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("SQL failed: ") + message);
    }
}

void Database::migrate() {
    const auto version = asInt(queryOne("PRAGMA user_version")->at(0));
    if (version == kSchemaVersion) {
        return;
    }
    if (version != 0) {
        throw std::runtime_error("database has an unknown schema version " + std::to_string(version));
    }
    // Tables and version number are committed together. If the process stops in between, the file
    // still says 0 and has no tables, and the next start can begin again.
    transaction([&] {
        exec(kSchema);
        exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    });
}

std::vector<Database::Row> Database::query(std::string_view sql, const std::vector<Value>& params) {
    std::lock_guard lock(m_mutex);
    Statement stmt;
    // The length is passed, so the view needs no closing NUL. Only the first statement in the text
    // is run.
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt.handle, nullptr) != SQLITE_OK) {
        fail(m_db, "prepare");
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1. Placeholders without a value stay NULL, and a value
        // without a placeholder makes the bind fail.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
            rc = sqlite3_bind_int64(stmt.handle, index, *number);
        } else if (const auto* text = std::get_if<std::string>(&params[i])) {
            // SQLITE_TRANSIENT makes SQLite copy the text.
            rc = sqlite3_bind_text(stmt.handle, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt.handle, index);
        }
        if (rc != SQLITE_OK) {
            fail(m_db, "bind");
        }
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt.handle);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail(m_db, "step");
        }
        Row row;
        const int columns = sqlite3_column_count(stmt.handle);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt.handle, c)) {
            case SQLITE_NULL:
                row.emplace_back(nullptr);
                break;
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt.handle, c)));
                break;
            default: {
                // Text, blobs and floating-point numbers all arrive here as strings. The text is
                // fetched before its size because this call may convert the value, and the byte
                // count must be that of the converted form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.handle, c));
                row.emplace_back(
                    std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.handle, c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Database::Row> Database::queryOne(std::string_view sql, const std::vector<Value>& params) {
    // All matching rows are read before the first is picked, so a broad query still costs its full
    // length.
    auto rows = query(sql, params);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

std::int64_t Database::execute(std::string_view sql, const std::vector<Value>& params) {
    // Held across both calls: another thread's statement in between would replace the connection's
    // change count. insert does the same for the last rowid.
    std::lock_guard lock(m_mutex);
    query(sql, params);
    return sqlite3_changes64(m_db);
}

std::int64_t Database::insert(std::string_view sql, const std::vector<Value>& params) {
    std::lock_guard lock(m_mutex);
    query(sql, params);
    return sqlite3_last_insert_rowid(m_db);
}

std::int64_t asInt(const Database::Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    // NULL and text both give 0, even text such as "12"; asText does turn a number into its
    // digits.
    return 0;
}

std::string asText(const Database::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    return {};
}

} // namespace quirevo::backend
