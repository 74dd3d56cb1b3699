#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace quirevo {

class AutostartEntry;
class DBStore;

// "Beim Anmelden starten": the program starts hidden in the tray at the desktop login, so that
// what is printed to the printer reaches the service while the window is closed. The autostart
// entry itself says whether it is on; the stored setting only records that someone decided.
namespace start_at_login {

// "true" or "false" as last chosen; missing until the printer was first found or the user chose.
inline constexpr char kSettingKey[] = "start_at_login";

// At every start: once the printer's spool folder exists and nobody has chosen yet, the program
// starts at login from now on. A choice made since, here or in the desktop's own start-up
// settings, stays as it is.
QCoro::Task<> applyDefault(DBStore& store, AutostartEntry& entry, QString spoolDir);

// The user's choice: writes or removes the entry and records the choice. False when the entry
// could not be changed or the choice not be stored.
QCoro::Task<bool> choose(DBStore& store, AutostartEntry& entry, bool on);

} // namespace start_at_login
} // namespace quirevo
