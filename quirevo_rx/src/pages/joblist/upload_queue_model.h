#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include "models/dispatcher_task.h"

namespace quirevo {

// The rows of the upload queue: files still being turned into PDFs first, then the uploads unit's
// tasks, the newest first.
class UploadQueueModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QStringList& converting, const DispatcherTaskList& tasks);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        QString title;
        QString subtitle;
    };
    QList<Row> m_rows;
};

} // namespace quirevo
