#include "exif_orientation.h"

#include <QtEndian>

namespace quirevo {

int exifOrientation(QByteArrayView tiff) {
    const auto* t = reinterpret_cast<const uchar*>(tiff.data());
    const qsizetype size = tiff.size();
    if (size < 8) {
        return 1;
    }
    bool little = false;
    if (t[0] == 'I' && t[1] == 'I') {
        little = true;
    } else if (!(t[0] == 'M' && t[1] == 'M')) {
        return 1;
    }
    auto u16 = [&](qsizetype at) -> quint32 {
        return little ? quint32(t[at] | (t[at + 1] << 8)) : quint32((t[at] << 8) | t[at + 1]);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    };
    if (u16(2) != 42) {
        return 1;
    }
    const qsizetype ifd = u32(4);
    if (ifd + 2 > size) {
        return 1;
    }
    const qsizetype entries = u16(ifd);
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype entry = ifd + 2 + i * 12;
        if (entry + 12 > size) {
            break;
        }
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            const quint32 value = u16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

int pngExifOrientation(QByteArrayView png) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
    if (!png.startsWith(QByteArrayView(kSignature, 8))) {
        return 1;
    }
    // Chunks: length, type, data, CRC. The eXIf chunk may come before or after the image data.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.data() + at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (length > quint32(png.size() - at - 12)) {
            return 1;
        }
        if (type == "eXIf") {
            QByteArrayView exif = png.sliced(at + 8, length);
            // Some writers keep the APP1 segment's "Exif" prefix, as in a JPEG.
            if (exif.startsWith(QByteArrayView("Exif\0\0", 6))) {
                exif = exif.sliced(6);
            }
            return exifOrientation(exif);
        }
        if (type == "IEND") {
            break;
        }
        at += 12 + static_cast<qsizetype>(length);
    }
    return 1;
}

} // namespace quirevo
