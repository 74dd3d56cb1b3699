#include <QFile>
#include <functional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pdf_creation/exif_orientation.h"
#include "pdf_creation/jpeg_info.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

QByteArray imageFile(const char* name) {
    QFile file(QStringLiteral(QUIREVO_TEST_IMAGES) + u'/' + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Where the first marker `code` starts (not inside another segment: the files below have none).
qsizetype markerAt(const QByteArray& jpeg, uchar code, qsizetype from = 0) {
    const char marker[] = {'\xFF', static_cast<char>(code)};
    return jpeg.indexOf(QByteArrayView(marker, 2), from);
}

QByteArray exifSegment(int orientation) {
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    exif[4 + 6 + 8 + 2 + 9] = static_cast<char>(orientation);
    return exif;
}

enum class Verdict {
    PassedThrough, // complete and readable by PDF readers as it is
    Decoded,       // complete, but only a decoder can read it
    Broken,        // starts as a JPEG, ends before its end marker
    NotJpeg,
};

struct JpegCase {
    const char* name;
    const char* file;
    std::function<QByteArray(QByteArray)> change;
    Verdict verdict;
    int orientation = 1;
};

class JpegInfoTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegInfoTest, TellsWhatAPdfCanCarryAndWhatIsBroken) {
    const JpegCase& c = GetParam();
    const QByteArray original = imageFile(c.file);
    const QByteArray bytes = c.change(original);
    const std::optional<JpegInfo> info = readJpegInfo(bytes);
    EXPECT_EQ(info.has_value(), c.verdict == Verdict::PassedThrough);
    EXPECT_EQ(isBrokenJpeg(bytes), c.verdict == Verdict::Broken);
    if (info) {
        EXPECT_EQ(info->width, 120);
        EXPECT_EQ(info->height, 80);
        EXPECT_EQ(info->components, 3);
        EXPECT_EQ(info->orientation, c.orientation);
        EXPECT_EQ(bytes.mid(info->length - 2, 2), QByteArray("\xFF\xD9")) << "length " << info->length;
    }
}

QByteArray same(QByteArray b) {
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    All, JpegInfoTest,
    ::testing::Values(
        JpegCase{"Baseline", "photo.jpg", same, Verdict::PassedThrough},
        JpegCase{"Progressive", "photo_progressive.jpg", same, Verdict::PassedThrough},
        JpegCase{"BytesBehindTheEndMarker", "photo.jpg", [](QByteArray b) { return b.append("trailer data"); },
                 Verdict::PassedThrough},
        JpegCase{"FillBytesBeforeMarkers", "photo.jpg",
                 [](QByteArray b) {
                     b.insert(markerAt(b, 0xD9), "\xFF\xFF\xFF");
                     b.insert(markerAt(b, 0xDA), "\xFF");
                     return b;
                 },
                 Verdict::PassedThrough},
        JpegCase{"ExifOrientation", "photo.jpg", [](QByteArray b) { return b.insert(2, exifSegment(6)); },
                 Verdict::PassedThrough, 6},
        JpegCase{"CutInTheCodedData", "photo.jpg", [](QByteArray b) { return b.left(b.size() / 2); }, Verdict::Broken},
        JpegCase{"CutBeforeTheEndMarker", "photo.jpg", [](QByteArray b) { return b.chopped(2); }, Verdict::Broken},
        JpegCase{"CutInsideTheEndMarker", "photo.jpg", [](QByteArray b) { return b.chopped(1); }, Verdict::Broken},
        JpegCase{"CutInTheHeader", "photo.jpg", [](QByteArray b) { return b.left(markerAt(b, 0xDA) - 7); },
                 Verdict::Broken},
        JpegCase{"ProgressiveCutBetweenScans", "photo_progressive.jpg",
                 [](QByteArray b) { return b.left(markerAt(b, 0xDA, markerAt(b, 0xDA) + 2)); }, Verdict::Broken},
        JpegCase{"EndMarkerRightAfterTheHeader", "photo.jpg",
                 [](QByteArray b) { return b.left(markerAt(b, 0xDA)).append("\xFF\xD9"); }, Verdict::Broken},
        JpegCase{"SegmentLongerThanTheFile", "photo.jpg",
                 [](QByteArray b) {
                     b[markerAt(b, 0xDB) + 2] = '\x7F';
                     return b;
                 },
                 Verdict::Broken},
        JpegCase{"ArithmeticCoded", "photo.jpg",
                 [](QByteArray b) {
                     b[markerAt(b, 0xC0) + 1] = '\xC9';
                     return b;
                 },
                 Verdict::Decoded},
        JpegCase{"TwelveBitSamples", "photo.jpg",
                 [](QByteArray b) {
                     b[markerAt(b, 0xC0) + 4] = 12;
                     return b;
                 },
                 Verdict::Decoded},
        JpegCase{"StrayBytesBetweenSegments", "photo.jpg",
                 [](QByteArray b) { return b.insert(markerAt(b, 0xDA), "\x00\x01", 2); }, Verdict::Decoded},
        JpegCase{"Png", "turned_clockwise.png", same, Verdict::NotJpeg},
        JpegCase{"Empty", "photo.jpg", [](QByteArray b) { return b.left(0); }, Verdict::NotJpeg},
        JpegCase{"StartMarkerAlone", "photo.jpg", [](QByteArray b) { return b.left(2); }, Verdict::Broken}),
    test::CaseName());

// ---- EXIF orientation of a PNG ----

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out;
    const auto length = static_cast<quint32>(data.size());
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    return out.append(type).append(data).append(QByteArray(4, '\0')); // CRCs are the decoder's to check
}

QByteArray littleEndianExif(int orientation) {
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00"
                    "\x01\x00"
                    "\x12\x01\x03\x00\x01\x00\x00\x00\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    26);
    tiff[8 + 2 + 8] = static_cast<char>(orientation);
    return tiff;
}

struct PngCase {
    const char* name;
    std::function<QByteArray(QByteArray)> change;
    int orientation;
};

class PngExifOrientation : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngExifOrientation, IsReadFromTheExifChunk) {
    EXPECT_EQ(pngExifOrientation(GetParam().change(imageFile("turned_clockwise.png"))), GetParam().orientation);
}

qsizetype endChunk(const QByteArray& png) {
    return png.indexOf("IEND") - 4;
}

INSTANTIATE_TEST_SUITE_P(
    All, PngExifOrientation,
    ::testing::Values(PngCase{"BeforeTheImageData", same, 6},
                      PngCase{"BehindTheImageData",
                              [](QByteArray b) {
                                  b.remove(b.indexOf("eXIf") - 4, 12 + 26);
                                  return b.insert(endChunk(b), chunk("eXIf", littleEndianExif(8)));
                              },
                              8},
                      PngCase{"WithTheJpegPrefix",
                              [](QByteArray b) {
                                  b.remove(b.indexOf("eXIf") - 4, 12 + 26);
                                  return b.insert(endChunk(b),
                                                  chunk("eXIf", QByteArray("Exif\0\0", 6).append(littleEndianExif(3))));
                              },
                              3},
                      PngCase{"NoExifChunk", [](QByteArray b) { return b.remove(b.indexOf("eXIf") - 4, 12 + 26); }, 1},
                      PngCase{"OrientationOutOfRange",
                              [](QByteArray b) {
                                  b.remove(b.indexOf("eXIf") - 4, 12 + 26);
                                  return b.insert(endChunk(b), chunk("eXIf", littleEndianExif(9)));
                              },
                              1},
                      PngCase{"ChunkLongerThanTheFile",
                              [](QByteArray b) {
                                  b[b.indexOf("eXIf") - 4] = '\x7F';
                                  return b;
                              },
                              1},
                      PngCase{"NotAPng", [](QByteArray b) { return b.mid(1); }, 1}),
    test::CaseName());

} // namespace
} // namespace quirevo
