#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pdf_creation/image_document.h"
#include "pdf_readers.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PdfDocument;
using test::PrintTo;

constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;

QString imagePath(const char* name) {
    return QStringLiteral(QUIREVO_TEST_IMAGES) + u'/' + QString::fromLatin1(name);
}

QByteArray imageFile(const char* name) {
    QFile file(imagePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray build(const QByteArray& bytes) {
    return buildImageDocument(bytes, Logger(u"PdfCreationBloc"_s));
}

// The image rows of `pdfimages -list` (soft masks left out), split into their columns.
QList<QStringList> imageRows(const PdfDocument& pdf) {
    QList<QStringList> rows;
    for (const QString& line : pdf.imageList().split(u'\n').mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() > 8 && columns[2] == u"image"_s) {
            rows.append(columns);
        }
    }
    return rows;
}

// ---- Pages ----

struct Page {
    QSize pixels;
    bool landscape;
    const char* colour; // as pdfimages lists it
    int bits;
};

struct PagesCase {
    const char* name;
    const char* file;
    QList<Page> pages;
};

class ImageDocumentPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(ImageDocumentPages, OnePagePerImageInOrderLosslessAndValid) {
    const PagesCase& c = GetParam();
    const PdfDocument pdf(build(imageFile(c.file)));
    const auto check = pdf.check();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    ASSERT_EQ(pdf.pageCount(), c.pages.size()) << pdf.info().toStdString();
    const QList<QStringList> rows = imageRows(pdf);
    ASSERT_EQ(rows.size(), c.pages.size()) << pdf.imageList().toStdString();
    for (qsizetype i = 0; i < c.pages.size(); ++i) {
        const Page& want = c.pages[i];
        const QSizeF size = pdf.pageSize(static_cast<int>(i + 1));
        const QSizeF page = want.landscape ? QSizeF(kPageHeight, kPageWidth) : QSizeF(kPageWidth, kPageHeight);
        EXPECT_NEAR(size.width(), page.width(), 0.01) << "page " << i + 1;
        EXPECT_NEAR(size.height(), page.height(), 0.01) << "page " << i + 1;
        const QStringList& row = rows[i];
        EXPECT_EQ(row[0], QString::number(i + 1)) << row.join(u' ').toStdString();
        EXPECT_EQ(row[3], QString::number(want.pixels.width())) << row.join(u' ').toStdString();
        EXPECT_EQ(row[4], QString::number(want.pixels.height())) << row.join(u' ').toStdString();
        EXPECT_EQ(row[5], QString::fromLatin1(want.colour)) << row.join(u' ').toStdString();
        EXPECT_EQ(row[7], QString::number(want.bits)) << row.join(u' ').toStdString();
        EXPECT_EQ(row[8], u"image"_s) << "not losslessly compressed: " << row.join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, ImageDocumentPages,
    ::testing::Values(
        PagesCase{"TwoPageTiffGivesTwoPagesInOrder",
                  "two_pages.tiff",
                  {{{120, 80}, true, "rgb", 8}, {{90, 140}, false, "rgb", 8}}},
        PagesCase{"BlackAndWhiteTiffKeepsOneBitAPixel",
                  "three_pages_bw.tiff",
                  {{{200, 120}, true, "gray", 1}, {{120, 200}, false, "gray", 1}, {{150, 150}, false, "gray", 1}}},
        PagesCase{"TiffTurnedByItsOrientationTag", "upside_down.tiff", {{{160, 80}, true, "rgb", 8}}},
        PagesCase{"WebP", "photo.webp", {{{90, 60}, true, "rgb", 8}}},
        PagesCase{"AnimationPrintsItsFirstFrameOnly", "animation.gif", {{{60, 90}, false, "rgb", 8}}},
        // Stored wide, shown tall: the page follows what the viewer sees.
        PagesCase{"PngTurnedByItsExifChunk", "turned_clockwise.png", {{{160, 80}, false, "rgb", 8}}},
        // 139 MB once decoded, beyond the reader's default limit of 128 MB.
        PagesCase{"ColourScanOfAnA4PageAt600Dpi", "scan_600dpi_a4.png", {{{4960, 7016}, false, "rgb", 8}}}),
    test::CaseName());

// ---- Orientation ----

// The box of all pixels that are not (nearly) white.
QRect inkBox(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 240) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

char nearest(QRgb pixel) {
    const std::pair<char, QColor> colours[] = {{'R', Qt::red}, {'G', Qt::green}, {'B', Qt::blue}, {'Y', Qt::yellow}};
    char best = '?';
    int bestDistance = 1 << 30;
    for (const auto& [name, colour] : colours) {
        const int d = std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
                      std::abs(qBlue(pixel) - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

// Stored quadrants: red, green on top; blue, yellow below. The rows give what the viewer sees.
struct OrientationCase {
    const char* name;
    const char* file;
    const char* seen; // top-left, top-right, bottom-left, bottom-right
};

class ImageDocumentOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ImageDocumentOrientation, ImageStandsAsItsMetadataSays) {
    const PdfDocument pdf(build(imageFile(GetParam().file)));
    const QImage rendered = pdf.render(1, 36);
    const QRect ink = inkBox(rendered);
    const int dx = ink.width() / 4;
    const int dy = ink.height() / 4;
    const QString seen = QString(QChar::fromLatin1(nearest(rendered.pixel(ink.left() + dx, ink.top() + dy)))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.right() - dx, ink.top() + dy))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.left() + dx, ink.bottom() - dy))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.right() - dx, ink.bottom() - dy)));
    EXPECT_EQ(seen, QString::fromLatin1(GetParam().seen));
}

INSTANTIATE_TEST_SUITE_P(All, ImageDocumentOrientation,
                         ::testing::Values(OrientationCase{"PngTurnedClockwise", "turned_clockwise.png", "BRYG"},
                                           OrientationCase{"TiffUpsideDown", "upside_down.tiff", "YBGR"}),
                         test::CaseName());

// ---- Every pixel ----

struct LosslessCase {
    const char* name;
    const char* file;
};

class ImageDocumentLossless : public ::testing::TestWithParam<LosslessCase> {};

// What a PDF reader takes out of each page is what the file holds: the samples pass through the
// predictor, and a fax TIFF's 0 bits are white where PDF's are black.
TEST_P(ImageDocumentLossless, EveryPageKeepsEveryPixel) {
    const PdfDocument pdf(build(imageFile(GetParam().file)));
    QImageReader reader(imagePath(GetParam().file));
    const int pages = reader.imageCount(); // counted only before the first page is read
    ASSERT_EQ(pdf.pageCount(), pages);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            ASSERT_TRUE(reader.jumpToNextImage());
        }
        const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32);
        const QString prefix = QFileInfo(pdf.path()).dir().filePath(u"page%1"_s.arg(page));
        const QString number = QString::number(page);
        ASSERT_EQ(test::runProgram(u"pdfimages"_s, {u"-png"_s, u"-f"_s, number, u"-l"_s, number, pdf.path(), prefix})
                      .exitCode,
                  0);
        const QImage colour(prefix + u"-000.png"_s);
        ASSERT_EQ(colour.size(), expected.size()) << "page " << page;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                ASSERT_EQ(colour.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF)
                    << "page " << page << " at " << x << ',' << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ImageDocumentLossless,
                         ::testing::Values(LosslessCase{"BlackAndWhiteFaxPages", "three_pages_bw.tiff"},
                                           LosslessCase{"ColourPages", "two_pages.tiff"},
                                           LosslessCase{"PaletteColours", "turned_clockwise.png"}),
                         test::CaseName());

// The samples of a PDF object as qpdf decodes them, filters and predictor undone.
QByteArray decodedStream(const PdfDocument& pdf, const QString& object) {
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--show-object="_s + object, u"--filtered-stream-data"_s, pdf.path()});
    EXPECT_TRUE(qpdf.waitForFinished(60000));
    return qpdf.readAllStandardOutput();
}

void appendBigEndian(QByteArray& out, quint16 value) {
    out.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

class ImageDocumentSixteenBits : public ::testing::TestWithParam<LosslessCase> {};

// Poppler's tools work in 8 bits; qpdf gives the samples as they are.
TEST_P(ImageDocumentSixteenBits, KeepEveryBitOfColourAndAlpha) {
    const PdfDocument pdf(build(imageFile(GetParam().file)));
    const QImage source(imagePath(GetParam().file));
    const bool grey = source.format() == QImage::Format_Grayscale16;
    const QImage decoded = source.convertToFormat(QImage::Format_RGBA64);
    QByteArray colour;
    QByteArray alpha;
    for (int y = 0; y < decoded.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgba64*>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x) {
            appendBigEndian(colour, line[x].red());
            if (!grey) {
                appendBigEndian(colour, line[x].green());
                appendBigEndian(colour, line[x].blue());
            }
            appendBigEndian(alpha, line[x].alpha());
        }
    }
    QString image;
    for (const QString& line : pdf.imageList().split(u'\n').mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() > 10) {
            EXPECT_EQ(columns[7], u"16"_s) << line.toStdString();
            if (columns[2] == u"image"_s) {
                image = columns[10];
            }
        }
    }
    ASSERT_FALSE(image.isEmpty()) << pdf.imageList().toStdString();
    EXPECT_TRUE(decodedStream(pdf, image) == colour) << "colour samples differ";
    // pdfimages names a soft mask by its image's object; the image's dictionary names the mask.
    const QString entries = test::runProgram(u"qpdf"_s, {u"--show-object="_s + image, pdf.path()}).out;
    const QRegularExpressionMatch mask = QRegularExpression(u"/SMask (\\d+) 0 R"_s).match(entries);
    ASSERT_EQ(mask.hasMatch(), source.hasAlphaChannel()) << entries.toStdString();
    if (mask.hasMatch()) {
        EXPECT_TRUE(decodedStream(pdf, mask.captured(1)) == alpha) << "alpha samples differ";
    }
}

INSTANTIATE_TEST_SUITE_P(All, ImageDocumentSixteenBits,
                         ::testing::Values(LosslessCase{"Colour", "deep_colour.png"},
                                           LosslessCase{"Grey", "deep_grey.png"},
                                           LosslessCase{"ColourWithAlpha", "deep_colour_alpha.png"}),
                         test::CaseName());

// ---- Refused ----

struct RefusedCase {
    const char* name;
    const char* file;
};

class ImageDocumentRefused : public ::testing::TestWithParam<RefusedCase> {};

// A decoder fills what is missing of a cut JPEG with grey and says nothing: such a file must be
// refused like a cut PNG, not printed and charged.
TEST_P(ImageDocumentRefused, WithTheMessageOfAnImageThatCannotBeDecoded) {
    const QByteArray bytes = imageFile(GetParam().file);
    ASSERT_FALSE(bytes.isEmpty());
    try {
        build(bytes);
        ADD_FAILURE() << "made a document";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QByteArray(e.what()).startsWith("the image could not be decoded: ")) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(All, ImageDocumentRefused,
                         ::testing::Values(RefusedCase{"JpegCutInItsCodedData", "truncated.jpg"},
                                           RefusedCase{"ProgressiveJpegCutAfterAScan",
                                                       "progressive_without_last_scans.jpg"},
                                           RefusedCase{"PngCutInItsImageData", "truncated.png"}),
                         test::CaseName());

// ---- The decoded page's size limit ----

QMutex warningsLock;
QStringList warnings;

void collectWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&warningsLock);
    warnings.append(message);
}

struct LimitCase {
    const char* name;
    const char* file; // a PNG header with a scrap of image data
    bool tooLarge;
};

class ImageDocumentSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// The files end early, so each is refused; the question is whether the reader's size limit
// stopped it before reading the pixels.
TEST_P(ImageDocumentSizeLimit, ScansOfPrintablePagesAreReadAndLargerImagesNot) {
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    EXPECT_THROW(build(imageFile(GetParam().file)), std::runtime_error);
    qInstallMessageHandler(previous);
    const bool refusedBySize = warnings.join(u'\n').contains(u"allocation limit"_s);
    EXPECT_EQ(refusedBySize, GetParam().tooLarge) << warnings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(All, ImageDocumentSizeLimit,
                         ::testing::Values(LimitCase{"A4At600Dpi", "header_a4_600dpi.png", false},
                                           LimitCase{"A3At600DpiIn16BitColour", "header_a3_600dpi_16bit.png", false},
                                           LimitCase{"TwentyThousandSquare", "header_20000_square.png", true}),
                         test::CaseName());

} // namespace
} // namespace quirevo
