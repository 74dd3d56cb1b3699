#include "printer_choice.h"

// Stand-in until the printer choice lands: nothing is chosen.
namespace quirevo {

QCoro::Task<std::optional<int>> getDeviceId(QWidget*, const AppScope&) { co_return std::nullopt; }
QCoro::Task<std::optional<QString>> selectPrinterDialog(QWidget*) { co_return std::nullopt; }
QCoro::Task<std::optional<QString>> choosePrintDeviceId(QWidget*, const AppScope&) { co_return std::nullopt; }
QCoro::Task<std::optional<int>> chooseDeviceNumber(QWidget*, const AppScope&) { co_return std::nullopt; }

} // namespace quirevo
