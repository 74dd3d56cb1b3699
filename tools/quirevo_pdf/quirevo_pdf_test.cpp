#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "case_name.h"
#include "pdf_readers.h"
#include "program_beside.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::PdfDocument;
using test::ProcessResult;

// Encodes a picture of one flat colour in memory. QBuffer writes straight into the byte array, so
// the result is complete once save() has returned.
QByteArray encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class QuirevoPdf : public ::testing::Test {
protected:
    // Returns the path for use as an argument. The file is closed when the function returns, so
    // the content has left QFile's buffer before a program started afterwards reads it. Using a
    // name again replaces the earlier content.
    QString input(const QString& name, const QByteArray& content) const {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QString output() const { return m_dir.filePath(u"out.pdf"_s); }

    ProcessResult run(const QStringList& args,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        return test::runProgram(test::programBeside(u"quirevo_pdf"_s), args, environment);
    }

    // A missing output file gives an empty array, so a content check on it fails as an ordinary
    // expectation.
    QByteArray result() const {
        QFile file(output());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(QuirevoPdf, TextBecomesAPdfWithTheProgramsOwnFont) {
    // A font configuration without fonts: what the document embeds comes from the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString cache = m_dir.filePath(u"font-cache"_s);
    environment.insert(u"FONTCONFIG_FILE"_s,
                       input(u"no_fonts.conf"_s, "<?xml version=\"1.0\"?>\n"
                                                 "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                                 "<fontconfig><cachedir>" +
                                                     QFile::encodeName(cache) + "</cachedir></fontconfig>\n"));
    for (const bool monospace : {false, true}) {
        QStringList args{u"text"_s, input(u"brief.txt"_s, "Grüße aus Köln\nÄpfel für 5 €\n"), output()};
        if (monospace) {
            args << u"--monospace"_s;
        }
        const ProcessResult r = run(args, environment);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const PdfDocument pdf(result());
        EXPECT_EQ(pdf.check().exitCode, 0);
        EXPECT_TRUE(pdf.fonts().contains(monospace ? u"NotoSansMono "_s : u"DejaVuSans "_s))
            << pdf.fonts().toStdString();
        EXPECT_TRUE(pdf.text().contains(u"Äpfel für 5 €"_s)) << pdf.text().toStdString();
    }
}

TEST_F(QuirevoPdf, ImageAndCsvBecomePdfs) {
    // A JPEG goes in as it is; other images are decoded (by the part of the program that loads
    // Qt's GUI) and go in losslessly.
    const QByteArray photo = encoded(640, 480, "JPEG");
    ProcessResult r = run({u"image"_s, input(u"foto.jpg"_s, photo), output()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Finding the complete JPEG byte sequence in the PDF proves that the photo was not encoded
    // again.
    EXPECT_TRUE(result().contains(photo));
    EXPECT_TRUE(PdfDocument(result()).imageList().contains(u"jpeg"_s));

    r = run({u"image"_s, input(u"bild.png"_s, encoded(64, 48, "PNG")), output()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(PdfDocument(result()).check().exitCode, 0);
    EXPECT_TRUE(PdfDocument(result()).imageList().contains(u"image"_s))
        << PdfDocument(result()).imageList().toStdString();

    // The last row has no line end and must still be accepted. The amount -0.5 is expected on the
    // page with two decimals, as -0.50; simplified() turns the line breaks and gaps of the
    // extracted text into single blanks before the comparison.
    r = run({u"csv"_s, input(u"journal.csv"_s, "-0.5,Druck,2022-04-01\r\n12.5,Aufladung,2022-04-02"), output(),
             u"--title"_s, u"Journal"_s, u"--titles"_s, u"Betrag in Euro,Beschreibung,Zeit"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = PdfDocument(result()).text().simplified();
    EXPECT_TRUE(text.contains(u"Journal Betrag in Euro Beschreibung Zeit -0.50 Druck 2022-04-01"_s))
        << text.toStdString();

    // An empty table file still makes a document when the titles give its heading row.
    r = run({u"csv"_s, input(u"leer.csv"_s, {}), output(), u"--title"_s, u"Leer"_s, u"--titles"_s, u"A,B"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Compares the whole text, not a part of it, so an extra row made from the empty file would
    // fail here.
    EXPECT_EQ(PdfDocument(result()).text().simplified(), u"Leer A B 1"_s);
}

struct BadCase {
    const char* name;
    QStringList args; // IN stands for the input file, OUT for the output
    // The content "missing" is a marker: the test then deletes the input before the run.
    QByteArray content;
    QString message;
};

class QuirevoPdfBadInput : public QuirevoPdf, public ::testing::WithParamInterface<BadCase> {};

TEST_P(QuirevoPdfBadInput, ExitsNonZeroNamingTheFile) {
    const QString in = input(u"eingabe.dat"_s, GetParam().content);
    QStringList args = GetParam().args;
    // Works on a copy, because replaceInStrings changes the list in place. It matches case, so
    // words such as "text" and "--title" stay as they are.
    args.replaceInStrings(u"IN"_s, in).replaceInStrings(u"OUT"_s, output());
    if (GetParam().content == "missing") {
        QFile::remove(in);
    }
    const ProcessResult r = run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(in + u": "_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    // A refused input must not leave a partial PDF either.
    EXPECT_FALSE(QFile::exists(output()));
}

// The binary sample is given its length of 16 because it contains zero bytes, where a plain C
// string would end after the first 8. The tall row holds 90 line breaks inside one quoted cell, so
// it is a single row that cannot be split between lines of the file.
INSTANTIATE_TEST_SUITE_P(
    All, QuirevoPdfBadInput,
    ::testing::Values(
        BadCase{"MissingFile", {u"text"_s, u"IN"_s, u"OUT"_s}, "missing", u"cannot read"_s},
        BadCase{"EmptyText", {u"text"_s, u"IN"_s, u"OUT"_s}, {}, u"empty"_s},
        BadCase{
            "BinaryText", {u"text"_s, u"IN"_s, u"OUT"_s}, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), u"binary"_s},
        BadCase{"UnreadableImage", {u"image"_s, u"IN"_s, u"OUT"_s}, "kein Bild", u"could not be decoded"_s},
        BadCase{"CsvWithoutRowsAndTitles", {u"csv"_s, u"IN"_s, u"OUT"_s, u"--title"_s, u"T"_s}, {}, u"no rows"_s},
        BadCase{"RowHigherThanAPage",
                {u"csv"_s, u"IN"_s, u"OUT"_s, u"--title"_s, u"T"_s},
                "1,\"" + QByteArray("Zeile\r\n").repeated(90) + "\",x",
                u"higher than a page"_s}),
    test::CaseName());

TEST_F(QuirevoPdf, WrongUsageShowsTheUsage) {
    for (const QStringList& args :
         {QStringList{}, QStringList{u"text"_s, u"a.txt"_s}, QStringList{u"csv"_s, u"a.csv"_s, u"b.pdf"_s},
          QStringList{u"image"_s, u"a"_s, u"b.pdf"_s, u"--monospace"_s}, QStringList{u"--hilfe"_s}}) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(u"usage: quirevo_pdf text IN.txt OUT.pdf [--monospace]"_s));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST_F(QuirevoPdf, HelpAndVersionAnswerOnStandardOutput) {
    for (const QStringList& args : {QStringList{u"--help"_s}, QStringList{u"text"_s, u"-h"_s}}) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.startsWith(u"usage: quirevo_pdf text IN.txt OUT.pdf [--monospace]\n"_s))
            << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    const ProcessResult r = run({u"--version"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, u"quirevo_pdf "_s + QStringLiteral(QUIREVO_VERSION) + u'\n');
}

struct PipedRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs quirevo_pdf with `in` through a pipe on its standard input and its standard output read
// through another (or sent to the file `outFile`).
PipedRun runPiped(const QStringList& args, const QByteArray& in, const QString& outFile = {}) {
    QProcess process;
    if (!outFile.isEmpty()) {
        process.setStandardOutputFile(outFile);
    }
    process.start(test::programBeside(u"quirevo_pdf"_s), args);
    PipedRun result;
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString();
        return result;
    }
    process.write(in);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST_F(QuirevoPdf, DashReadsStandardInputAndWritesStandardOutput) {
    // A Notepad text as a pipe gives it: UTF-16 with its mark.
    const QString text = u"Grüße aus Köln\r\nÄpfel für 5 €\r\n"_s;
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    PipedRun r = runPiped({u"text"_s, u"-"_s, u"-"_s}, utf16);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.out.startsWith("%PDF-"));
    const PdfDocument pdf(r.out);
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    EXPECT_TRUE(pdf.text().contains(u"Äpfel für 5 €"_s)) << pdf.text().toStdString();

    // A photo is written by the program itself, without the module.
    const QByteArray photo = encoded(64, 48, "JPEG");
    r = runPiped({u"image"_s, u"-"_s, u"-"_s}, photo);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(photo));
    EXPECT_EQ(PdfDocument(r.out).check().exitCode, 0);

    r = runPiped({u"text"_s, u"-"_s, output()}, {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"standard input: the file is empty"_s)) << r.err.toStdString();
}

TEST_F(QuirevoPdf, AFullStandardOutputIsAFailure) {
    if (!QFile::exists(u"/dev/full"_s)) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const QString& kind : {u"text"_s, u"image"_s}) {
        const QByteArray content = kind == u"text"_s ? QByteArray("Hallo") : encoded(64, 48, "JPEG");
        const PipedRun r = runPiped({kind, u"-"_s, u"-"_s}, content, u"/dev/full"_s);
        EXPECT_EQ(r.exitCode, 1) << kind.toStdString();
        EXPECT_TRUE(r.err.contains(u"standard output: cannot write"_s)) << r.err.toStdString();
    }
}

// A pipe (or a device) as the output stays what it is and gets the document.
TEST_F(QuirevoPdf, APipeAsTheOutputIsWrittenInto) {
    const QString pipe = m_dir.filePath(u"rohr.pdf"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Reading and writing: opening does not wait for the program, and the pipe keeps what it wrote
    // (a small document fits into its buffer) until it is read here.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const ProcessResult r = run({u"text"_s, input(u"kurz.txt"_s, "Kurz"), pipe});
    QByteArray written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        written.append(buffer, n);
    }
    ::close(fd);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "replaced by a regular file";
    ASSERT_TRUE(written.startsWith("%PDF-")) << written.left(64).toStdString();
    EXPECT_TRUE(PdfDocument(written).text().contains(u"Kurz"_s));
}

} // namespace
} // namespace quirevo
