#include "upload_queue_model.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void UploadQueueModel::setRows(const QStringList& converting, const DispatcherTaskList& tasks) {
    QList<Row> rows;
    for (auto it = converting.crbegin(); it != converting.crend(); ++it) {
        rows.append(Row{*it, u"Am Umwandeln..."_s});
    }
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        rows.append(
            Row{it->filename.value_or(QString()), it->isUploading ? u"Am Hochladen..."_s : u"Am Verarbeiten..."_s});
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int UploadQueueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant UploadQueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case Qt::AccessibleTextRole:
        return QString(row.title + u", "_s + row.subtitle);
    default:
        return {};
    }
}

} // namespace quirevo
