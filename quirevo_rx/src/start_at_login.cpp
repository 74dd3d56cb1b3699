#include "start_at_login.h"

#include <QFileInfo>

#include "common/logger.h"
#include "db/db_store.h"
#include "platform/desktop/autostart_entry.h"

namespace quirevo::start_at_login {

using namespace Qt::StringLiterals;

namespace {

const QString& settingKey() {
    static const QString key = QString::fromLatin1(kSettingKey);
    return key;
}

} // namespace

QCoro::Task<> applyDefault(DBStore& store, AutostartEntry& entry, QString spoolDir) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const QString folder = spoolDir;
    // Named: GCC 12, see docs/logic_units.md, coroutine checklist (temporaries in a co_await).
    const QString key = settingKey();
    const QString on = u"true"_s;
    Logger log(u"StartAtLogin"_s);
    try {
        co_await store.openDb();
        if (co_await store.getSetting(key)) {
            co_return;
        }
        // The printer's installation makes the spool folder; without it there is nothing to take.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            co_return;
        }
        if (!entry.enable()) {
            log.warning(u"autostart entry not written: "_s + entry.path());
            co_return;
        }
        log.info(u"starting at login from now on: "_s + entry.path());
        co_await store.insertSetting(key, on);
    } catch (const DBStoreError& error) {
        log.warning(u"start at login not looked up: "_s + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> choose(DBStore& store, AutostartEntry& entry, bool on) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const bool wanted = on;
    if (!(wanted ? entry.enable() : entry.disable())) {
        co_return false;
    }
    // Named: GCC 12, see docs/logic_units.md, coroutine checklist (temporaries in a co_await).
    const QString key = settingKey();
    const QString value = wanted ? u"true"_s : u"false"_s;
    try {
        co_await store.openDb();
        co_await store.insertSetting(key, value);
    } catch (const DBStoreError&) {
        // The entry is as chosen; only a later default could not tell that someone chose.
        co_return false;
    }
    co_return true;
}

} // namespace quirevo::start_at_login
