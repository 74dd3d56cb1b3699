/*
 * Puts a PDF into a temporary directory and questions it with command-line programs, whose output
 * is returned as text or parsed into numbers, words or an image. runProgram() reports failures in
 * its ProcessResult; tool() builds on it and turns a non-zero exit code into an exception, so the
 * queries that use it see only the output of a program that succeeded. check() calls runProgram()
 * directly, which lets a test inspect a failed verdict.
 */
#include "pdf_readers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

namespace quirevo::test {

using namespace Qt::StringLiterals;

ProcessResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ProcessResult result;
    // A program that cannot start keeps the default exitCode of -1, which tool() treats as a
    // failure.
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString();
        return result;
    }
    // A program that reads standard input sees its end at once instead of waiting until the time
    // limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = u"timed out"_s;
        return result;
    }
    // After a crash exitCode() has no valid value, so -1 is reported.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// m_dir is declared before m_path, so the directory exists when the path is built; it is removed
// with this object.
PdfDocument::PdfDocument(const QByteArray& bytes)
    : m_path(m_dir.filePath(u"document.pdf"_s)) {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write the PDF to a temporary file");
    }
}

QString PdfDocument::tool(const QString& program, const QStringList& args) const {
    const ProcessResult r = runProgram(program, args);
    if (r.exitCode != 0) {
        throw std::runtime_error(QString(program + u" failed: "_s + r.err).toStdString());
    }
    return r.out;
}

ProcessResult PdfDocument::check() const {
    return runProgram(u"qpdf"_s, {u"--check"_s, m_path});
}

QString PdfDocument::info() const {
    return tool(u"pdfinfo"_s, {m_path});
}

int PdfDocument::pageCount() const {
    const auto match = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF PdfDocument::pageSize(int page) const {
    const QString out = tool(u"pdfinfo"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), m_path});
    // A line "Page 1 size: 595 x 842 pts" gives QSizeF(595, 842); without a match the size is
    // invalid.
    const auto match = QRegularExpression(u"Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts"_s.arg(page)).match(out);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QString PdfDocument::fonts() const {
    return tool(u"pdffonts"_s, {m_path});
}

QString PdfDocument::text(int page) const {
    QStringList args{u"-layout"_s, u"-enc"_s, u"UTF-8"_s};
    if (page > 0) {
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    }
    return tool(u"pdftotext"_s, args << m_path << u"-"_s);
}

QList<PdfWord> PdfDocument::words() const {
    const QString html = tool(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, m_path, u"-"_s});
    // Matches come in document order, so each page tag raises the number that the words after it
    // get.
    static const QRegularExpression item(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<PdfWord> words;
    int page = 0;
    for (const auto& m : item.globalMatch(html)) {
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble();
        const double y0 = m.captured(2).toDouble();
        QString text = m.captured(5);
        text.replace(u"&amp;"_s, u"&"_s)
            .replace(u"&lt;"_s, u"<"_s)
            .replace(u"&gt;"_s, u">"_s)
            .replace(u"&quot;"_s, u"\""_s);
        // The corners become a size: xMin 72 and xMax 100 make a box 28 points wide.
        words.append({page, text, QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    return words;
}

QString PdfDocument::imageList() const {
    return tool(u"pdfimages"_s, {u"-list"_s, m_path});
}

QImage PdfDocument::render(int page, int dpi) const {
    const QString prefix = m_dir.filePath(u"page"_s);
    tool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s,
                         QString::number(page), u"-singlefile"_s, m_path, prefix});
    // With -singlefile the name carries no page number, so each call overwrites the same page.png.
    return QImage(prefix + u".png"_s);
}

QString PdfDocument::outlineJson() const {
    return tool(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, m_path});
}

} // namespace quirevo::test
