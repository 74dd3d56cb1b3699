/*
 * Sorts files by the extension of their name alone; the content is never looked at. fileKindOf
 * asks mimeTypeForFileName for the type and maps it to a kind. The extension table behind it is
 * read from the program's resources at the first call and kept from then on.
 */
#include "file_kind.h"

#include <QFile>
#include <QHash>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Lines of "type ext ext ...", comments after "#".
QHash<QString, QString> readTable() {
    QHash<QString, QString> byExtension;
    QFile file(u":/mime.types"_s);
    // With an empty table every name counts as unsupported.
    if (!file.open(QIODevice::ReadOnly)) {
        return byExtension;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Without a "#" indexOf gives -1, and left(-1) returns the whole line.
        line = line.left(line.indexOf(u'#')).trimmed();
        const auto fields = line.split(u' ', Qt::SkipEmptyParts);
        QStringList words;
        for (QStringView field : fields) {
            // Blanks and tabs may be mixed: "image/jpeg", two tabs, "jpeg jpg" gives the three
            // words image/jpeg, jpeg and jpg.
            for (QStringView word : field.split(u'\t', Qt::SkipEmptyParts)) {
                words.append(word.toString());
            }
        }
        // A type without extensions adds nothing. If an extension is listed twice, the later line
        // wins.
        for (qsizetype i = 1; i < words.size(); ++i) {
            byExtension.insert(words[i].toLower(), words[0]);
        }
    }
    return byExtension;
}

} // namespace

QString mimeTypeForFileName(const QString& fileName) {
    static const QHash<QString, QString> table = readTable();
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString base = fileName.mid(slash + 1);
    // Searched in the last path part only, so a dot in a folder name does not count. "a.tar.gz"
    // gives "gz"; a name ending in a dot gives an empty extension.
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0) {
        return {};
    }
    return table.value(base.mid(dot + 1).toLower());
}

FileKind fileKindOf(const QString& fileName) {
    const QString type = mimeTypeForFileName(fileName);
    if (type.contains(u"application/pdf"_s)) {
        return FileKind::Pdf;
    }
    if (type.contains(u"application/postscript"_s)) {
        return FileKind::PostScript;
    }
    if (type.contains(u"image/"_s)) {
        return FileKind::Image;
    }
    if (type.contains(u"text/"_s)) {
        return FileKind::Text;
    }
    return FileKind::Unsupported;
}

} // namespace quirevo
