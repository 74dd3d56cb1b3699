#pragma once

#include <QMap>
#include <QString>

namespace quirevo {

// The label of a page order on the sheet, keyed by the order's number; an unknown number gives
// {-1: "Durcheinander?"}.
QMap<int, QString> translateNupOrder(int order);

} // namespace quirevo
