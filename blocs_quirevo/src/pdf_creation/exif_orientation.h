#pragma once

#include <QByteArrayView>

namespace quirevo {

// The orientation tag (1 to 8) of EXIF data in its TIFF form ("II" or "MM" first); 1 when the
// data has none or is malformed.
int exifOrientation(QByteArrayView tiff);

// The EXIF orientation of a PNG file, from its eXIf chunk; 1 when it has none or is no PNG.
int pngExifOrientation(QByteArrayView png);

} // namespace quirevo
