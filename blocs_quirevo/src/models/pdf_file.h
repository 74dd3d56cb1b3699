#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quirevo {

// One downloaded job document.
struct PdfFile {
    QByteArray file; // empty once a newer download took its place (see PdfBloc)
    qint64 id = 0;   // the job's id
    std::optional<QString> name;

    // {file.length): bytes, id, name}
    QString toString() const;
};

using PdfFileList = QList<PdfFile>;

} // namespace quirevo
