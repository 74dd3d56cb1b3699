#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quirevo {

// The images of a job's first pages, page 0 first.
struct PreviewSet {
    qint64 jobId = 0;
    QList<QByteArray> previews;

    // {jobId, previews: <number of images>}
    QString toString() const;
};

using PreviewSetList = QList<PreviewSet>;

} // namespace quirevo
