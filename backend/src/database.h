#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace quirevo::backend {

// One SQLite connection shared by all request threads. Every statement runs under one lock,
// and every value reaches SQL as a bound parameter.
class Database final {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
    using Row = std::vector<Value>;

    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {});
    std::optional<Row> queryOne(std::string_view sql, const std::vector<Value>& params = {});
    // Returns the number of changed rows.
    std::int64_t execute(std::string_view sql, const std::vector<Value>& params = {});
    // Returns the rowid of the inserted row.
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params = {});

    // Runs `work` inside one write transaction; an exception rolls everything back.
    template <class Work>
    auto transaction(Work&& work) {
        std::lock_guard lock(m_mutex);
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                exec("COMMIT");
            } else {
                auto result = work();
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
    }

private:
    void exec(const char* sql);
    void migrate();

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

std::int64_t asInt(const Database::Value& value);
std::string asText(const Database::Value& value);

} // namespace quirevo::backend
