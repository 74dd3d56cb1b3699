#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "plugin_registry.h"

namespace quirevo {

// Lets the user pick files to open; an empty list when the dialog was cancelled.
class FileSelector : public Plugin {
public:
    // `filters` as in "PDF (*.pdf)"; empty means any file.
    virtual QCoro::Task<QStringList> openFiles(QString title, QStringList filters) = 0;
};

} // namespace quirevo
