#pragma once

#include <QByteArrayView>
#include <optional>

namespace quirevo {

// What a PDF needs to carry a JPEG file unchanged, read from its markers alone.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    // EXIF orientation, 1 to 8; 1 when the file has none.
    int orientation = 1;
    // An Adobe marker: four-component files then store their colours inverted.
    bool adobe = false;
    // The bytes up to and including the end-of-image marker; anything behind it is not image.
    qsizetype length = 0;
};

// The facts of a JPEG that PDF readers can decode as it is (8-bit Huffman-coded, baseline or
// progressive, with 1, 3 or 4 components, intact up to its end marker); nullopt for anything
// else, JPEG or not.
std::optional<JpegInfo> readJpegInfo(QByteArrayView data);

// Whether the data starts as a JPEG but its segments or its coded data break off before the
// end-of-image marker, as in a file cut short by a download or a full disk. A decoder would fill
// the missing part with grey without failing.
bool isBrokenJpeg(QByteArrayView data);

} // namespace quirevo
