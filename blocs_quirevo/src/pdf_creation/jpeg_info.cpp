#include "jpeg_info.h"

#include <cstring>

#include "exif_orientation.h"

namespace quirevo {

namespace {

quint16 be16(const uchar* p) {
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

struct JpegScan {
    JpegInfo info;
    bool haveFrame = false;
    bool haveScan = false;
    bool passable = true; // coded in a way PDF readers decode
    bool complete = false;
};

// Where the coded data behind a start-of-scan header ends: the 0xFF of the next marker other
// than a restart marker, or the end of the data when none comes.
qsizetype endOfCodedData(const uchar* d, qsizetype size, qsizetype at) {
    while (at < size) {
        const void* ff = std::memchr(d + at, 0xFF, static_cast<size_t>(size - at));
        if (!ff) {
            return size;
        }
        qsizetype marker = static_cast<const uchar*>(ff) - d;
        qsizetype next = marker + 1;
        while (next < size && d[next] == 0xFF) { // fill bytes before a marker
            marker = next++;
        }
        if (next >= size) {
            return size;
        }
        const uchar code = d[next];
        if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7)) {
            return marker;
        }
        at = next + 1; // a stuffed 0xFF or a restart marker: still coded data
    }
    return size;
}

// Where the next 0xFF byte is from `at` on; `size` when there is none.
qsizetype nextFF(const uchar* d, qsizetype size, qsizetype at) {
    const void* ff = std::memchr(d + at, 0xFF, static_cast<size_t>(size - at));
    return ff ? static_cast<const uchar*>(ff) - d : size;
}

// A frame header: the image's size and components, and whether PDF readers decode its kind of
// frame; false when the header is cut short.
bool readFrame(JpegScan& scan, uchar marker, QByteArrayView segment) {
    if (segment.size() < 6) {
        return false;
    }
    if (scan.haveFrame) { // hierarchical: frames of several sizes
        scan.passable = false;
        return true;
    }
    const auto* s = reinterpret_cast<const uchar*>(segment.data());
    scan.haveFrame = true;
    const int precision = s[0];
    scan.info.height = be16(s + 1);
    scan.info.width = be16(s + 3);
    scan.info.components = s[5];
    // Baseline, extended and progressive Huffman frames only; lossless and arithmetic-coded
    // ones are beyond what PDF readers decode. A height of 0 comes later, in a DNL marker.
    scan.passable = marker <= 0xC2 && precision == 8 && scan.info.width != 0 && scan.info.height != 0 &&
                    (scan.info.components == 1 || scan.info.components == 3 || scan.info.components == 4);
    return true;
}

// Walks the markers from the start to the end-of-image marker, over the coded data of each scan.
JpegScan scanJpeg(QByteArrayView data) {
    JpegScan scan;
    const auto* d = reinterpret_cast<const uchar*>(data.data());
    const qsizetype size = data.size();
    qsizetype at = 2;
    while (at + 2 <= size) {
        if (d[at] != 0xFF) {
            // Stray bytes where a marker belongs: decoders skip them with a warning, but a copy
            // of the file in a PDF is then read by whatever decoder the reader has.
            scan.passable = false;
            at = nextFF(d, size, at);
            continue;
        }
        const uchar marker = d[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) {
            scan.complete = scan.haveScan;
            scan.info.length = at + 2;
            return scan;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD8 || at + 4 > size) {
            return scan;
        }
        const qsizetype length = be16(d + at + 2);
        if (length < 2 || at + 2 + length > size) {
            return scan;
        }
        const QByteArrayView segment = data.sliced(at + 4, length - 2);
        at += 2 + length;
        if (marker == 0xDA) {
            if (!scan.haveFrame) {
                return scan;
            }
            scan.haveScan = true;
            at = endOfCodedData(d, size, at);
        } else if (marker == 0xE1) {
            if (scan.info.orientation == 1 && segment.startsWith(QByteArrayView("Exif\0\0", 6))) {
                scan.info.orientation = exifOrientation(segment.sliced(6));
            }
        } else if (marker == 0xEE) {
            scan.info.adobe = scan.info.adobe || segment.startsWith("Adobe");
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (!readFrame(scan, marker, segment)) {
                return scan;
            }
        }
    }
    return scan;
}

bool startsAsJpeg(QByteArrayView data) {
    return data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
}

} // namespace

std::optional<JpegInfo> readJpegInfo(QByteArrayView data) {
    if (!startsAsJpeg(data)) {
        return std::nullopt;
    }
    const JpegScan scan = scanJpeg(data);
    return scan.complete && scan.passable ? std::optional(scan.info) : std::nullopt;
}

bool isBrokenJpeg(QByteArrayView data) {
    return startsAsJpeg(data) && !scanJpeg(data).complete;
}

} // namespace quirevo
