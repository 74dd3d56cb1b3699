/*
 * Walks the marker segments of a JPEG up to the start of the scan and collects what a PDF must
 * state about it, without decoding pixels. readJpegInfo checks that each segment lies within the
 * data before slicing it, then hands APP1 segments to exifOrientation. A broken marker structure
 * rejects the file, whereas broken EXIF data only leaves the orientation at 1.
 */
#include "jpeg_info.h"

namespace quirevo {

namespace {

quint16 be16(const uchar* p) {
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

// The orientation tag of IFD0 in an APP1 "Exif" segment; 1 when absent or malformed.
int exifOrientation(QByteArrayView segment) {
    // Six bytes of identifier plus the eight-byte TIFF header: this minimum keeps the fixed reads
    // below, up to the offset at 4, within the segment.
    if (segment.size() < 14 || segment.first(6) != QByteArrayView("Exif\0\0", 6)) {
        return 1;
    }
    const QByteArrayView tiff = segment.sliced(6);
    const auto* t = reinterpret_cast<const uchar*>(tiff.data());
    const qsizetype size = tiff.size();
    bool little = false;
    if (t[0] == 'I' && t[1] == 'I') {
        little = true;
    } else if (!(t[0] == 'M' && t[1] == 'M')) {
        return 1;
    }
    // EXIF data states its own byte order, unlike the JPEG markers around it, which are
    // big-endian. The bytes 01 00 read as 1 in little-endian order and as 256 otherwise.
    auto u16 = [&](qsizetype at) -> quint32 {
        return little ? quint32(t[at] | (t[at + 1] << 8)) : quint32((t[at] << 8) | t[at + 1]);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    };
    if (u16(2) != 42) {
        return 1;
    }
    // Counted from the start of the TIFF header, not of the segment, and taken from the file,
    // hence the check before the entry count is read.
    const qsizetype ifd = u32(4);
    if (ifd + 2 > size) {
        return 1;
    }
    const qsizetype entries = u16(ifd);
    for (qsizetype i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after the two-byte count: with ifd = 8, the third one (i = 2)
        // starts at 34. A table cut short ends the search.
        const qsizetype entry = ifd + 2 + i * 12;
        if (entry + 12 > size) {
            break;
        }
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            // A 16-bit value sits directly in the first two bytes of the entry's value field, so
            // no further offset is followed.
            const quint32 value = u16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

} // namespace

std::optional<JpegInfo> readJpegInfo(QByteArrayView data) {
    const auto* d = reinterpret_cast<const uchar*>(data.data());
    const qsizetype size = data.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) {
        return std::nullopt;
    }
    JpegInfo info;
    bool haveFrame = false;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (d[at] != 0xFF) {
            return std::nullopt;
        }
        const uchar marker = d[at + 1];
        // Moves one byte only, because the second 0xFF may itself begin the real marker.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone; reading a length after them would misplace every later
        // segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA) { // start of scan: the header is complete
            return haveFrame ? std::optional(info) : std::nullopt;
        }
        if (marker == 0xD9) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker: 16 means 14 bytes of payload,
        // with the next marker at + 18. Less than 2 would make the slice below negative.
        const qsizetype length = be16(d + at + 2);
        if (length < 2 || at + 2 + length > size) {
            return std::nullopt;
        }
        const QByteArrayView segment = data.sliced(at + 4, length - 2);
        const auto* s = reinterpret_cast<const uchar*>(segment.data());
        if (marker == 0xE1) {
            // APP1 segments can also carry other metadata, so the search goes on until one gives
            // an orientation other than 1.
            if (info.orientation == 1) {
                info.orientation = exifOrientation(segment);
            }
        } else if (marker == 0xEE) {
            info.adobe = info.adobe || segment.startsWith("Adobe");
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Baseline, extended and progressive Huffman frames only; lossless, hierarchical
            // and arithmetic-coded ones are beyond what PDF readers decode.
            if (marker > 0xC2 || segment.size() < 6 || haveFrame) {
                return std::nullopt;
            }
            const int precision = s[0];
            info.height = be16(s + 1);
            info.width = be16(s + 3);
            info.components = s[5];
            // A zero height is declined as well, since the page can't be scaled without it.
            if (precision != 8 || info.width == 0 || info.height == 0 ||
                !(info.components == 1 || info.components == 3 || info.components == 4)) {
                return std::nullopt;
            }
            haveFrame = true;
        }
        at += 2 + length;
    }
    // The data ended before a scan began, so even a valid frame header isn't enough.
    return std::nullopt;
}

} // namespace quirevo
