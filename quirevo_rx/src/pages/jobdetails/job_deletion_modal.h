#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace quirevo {

// Asks "Wirklich löschen?" in a sheet at the bottom of the window: true only for "Ja".
QCoro::Task<bool> askJobDeletion(QWidget* screen);

} // namespace quirevo
