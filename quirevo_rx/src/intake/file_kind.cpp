#include "file_kind.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include "pdf_creation/text_decoding.h"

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

bool isBitmap(QByteArrayView bytes) {
    // "BM" alone starts many a text; the size of the header that follows is one of a few.
    if (!bytes.startsWith("BM") || bytes.size() < 18) {
        return false;
    }
    const quint32 header = qFromLittleEndian<quint32>(bytes.data() + 14);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
           header == 124;
}

bool isImage(QByteArrayView bytes) {
    return bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("\xFF\xD8\xFF") ||
           bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)) ||
           bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") || isBitmap(bytes) ||
           (bytes.startsWith("RIFF") && bytes.size() >= 12 && bytes.sliced(8, 4) == "WEBP");
}

// Controls other than those of plain text (tab, line and page ends, the escape of coloured log
// lines) are rare in a text and common in anything else that has no NUL byte.
bool readsAsText(QByteArrayView bytes) {
    const std::optional<QString> text = decodeTextFile(bytes);
    if (!text) {
        return false;
    }
    qsizetype controls = 0;
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\v' && u != u'\f' && u != u'\r' && u != 0x1B) ||
            (u >= 0x7F && u < 0xA0)) {
            ++controls;
        }
    }
    return controls * 100 <= text->size();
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

bool kindNeedsContent(const QString& fileName) {
    return mimeTypeForFileName(fileName).isEmpty();
}

FileKind fileKindOfContent(QByteArrayView bytes) {
    if (bytes.startsWith("%PDF-")) {
        return FileKind::Pdf;
    }
    // Windows printer drivers put an end-of-transmission byte before it.
    if (bytes.startsWith("%!PS") || bytes.startsWith("\x04%!PS")) {
        return FileKind::PostScript;
    }
    if (isImage(bytes)) {
        return FileKind::Image;
    }
    return !bytes.isEmpty() && readsAsText(bytes) ? FileKind::Text : FileKind::Unsupported;
}

FileKind fileKindOf(const QString& fileName, QByteArrayView bytes) {
    return kindNeedsContent(fileName) ? fileKindOfContent(bytes) : fileKindOf(fileName);
}

} // namespace quirevo
