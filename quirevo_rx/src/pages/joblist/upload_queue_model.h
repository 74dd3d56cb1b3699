#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

#include "models/dispatcher_task.h"

namespace quirevo {

// The rows of the upload queue: files still being turned into PDFs first, then the uploads unit's
// tasks, the newest first.
class UploadQueueModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1,
        ProgressRole,     // the part of an upload sent so far, 0 to 1; none before the first report
        ProgressTextRole, // "3,2 MB von 10,0 MB"
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QStringList& converting, const DispatcherTaskList& tasks);
    // Progress of the own upload `uploadId`; kept until its task no longer shows as uploading.
    void setProgress(int uploadId, qint64 sent, qint64 total);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        QString title;
        QString subtitle;
        int uploadId = -1; // an own upload still being sent
    };
    struct Progress {
        qint64 sent = 0;
        qint64 total = 0;
    };
    QString progressText(const Progress& progress) const;

    QList<Row> m_rows;
    QHash<int, Progress> m_progress;
};

} // namespace quirevo
