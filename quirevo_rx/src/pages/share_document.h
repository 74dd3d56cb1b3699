#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/share_sheet.h"

class QObject;

namespace quirevo {

struct AppScope;

// How far a document got on its way to the share sheet.
enum class ShareStart {
    Shown,      // the sheet has the file
    NotWritten, // no folder or file for it, or the sheet could not be shown
    NoSheet,    // no share sheet or folders on this system
};

// Writes `bytes` as `fileName` (or a free name like it) into this run's folder for shared
// documents, readable by the user alone, and opens the share sheet with that file and the
// request's types, subject and text. The file goes once the sheet is done with it: at once when
// the sheet was closed without giving it away, with this run when another program may still read
// it. `started` is told on this thread, unless `context` is gone by then.
void shareDocument(QObject* context, const AppScope& app, const QString& fileName, const QByteArray& bytes,
                   ShareRequest request, std::function<void(ShareStart)> started = {});

} // namespace quirevo
