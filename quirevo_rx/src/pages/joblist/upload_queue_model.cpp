#include "upload_queue_model.h"

#include <QLocale>
#include <algorithm>

#include "app_translator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void UploadQueueModel::setRows(const QStringList& converting, const DispatcherTaskList& tasks) {
    QList<Row> rows;
    // Both lists are walked from the back, conversions first: converting a, b and tasks c, d give
    // the rows b, a, d, c.
    for (auto it = converting.crbegin(); it != converting.crend(); ++it) {
        rows.append(Row{*it, tr("Am Umwandeln...")});
    }
    QHash<int, Progress> progress;
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        const int uploadId = it->isUploading ? it->localId : -1;
        rows.append(Row{it->filename.value_or(QString()),
                        it->isUploading ? tr("Am Hochladen...") : tr("Am Verarbeiten..."), uploadId});
        // Only uploads still under way are copied into the new table, so progress of ended ones is
        // dropped here.
        if (const auto known = m_progress.constFind(uploadId); uploadId >= 0 && known != m_progress.cend()) {
            progress.insert(uploadId, *known);
        }
    }
    // Rows and progress change together inside the reset, so a view does not see one without the
    // other.
    beginResetModel();
    m_rows = std::move(rows);
    m_progress = std::move(progress);
    endResetModel();
}

void UploadQueueModel::setProgress(int uploadId, qint64 sent, qint64 total) {
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row& r) { return r.uploadId == uploadId; });
    if (row == m_rows.cend() || total <= 0) {
        return; // ended already, or not shown yet: the next rows start without it
    }
    m_progress.insert(uploadId, Progress{std::clamp<qint64>(sent, 0, total), total});
    const QModelIndex changed = index(static_cast<int>(row - m_rows.cbegin()));
    emit dataChanged(changed, changed, {ProgressRole, ProgressTextRole, Qt::AccessibleDescriptionRole});
}

QString UploadQueueModel::progressText(const Progress& progress) const {
    const QLocale locale = textLocale();
    return tr("%1 von %2")
        .arg(locale.formattedDataSize(progress.sent, 1, QLocale::DataSizeTraditionalFormat),
             locale.formattedDataSize(progress.total, 1, QLocale::DataSizeTraditionalFormat));
}

int UploadQueueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant UploadQueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    const auto progress = m_progress.constFind(row.uploadId);
    const bool hasProgress = row.uploadId >= 0 && progress != m_progress.cend();
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case ProgressRole:
        return hasProgress ? QVariant(double(progress->sent) / double(progress->total)) : QVariant();
    case ProgressTextRole:
        return hasProgress ? progressText(*progress) : QString();
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole:
        return hasProgress ? QString(row.subtitle + u", "_s + progressText(*progress)) : row.subtitle;
    default:
        return {};
    }
}

} // namespace quirevo
