#pragma once

#include <QByteArray>

#include "common/logger.h"

namespace quirevo {

// A PDF of an image file, the format recognised by its content: one A4 page per image (a TIFF's
// pages, in order; the first frame of an animation), landscape when the image is shown wider
// than high, otherwise portrait; scaled to fit inside the margins and centred, upright as its
// EXIF orientation says. A JPEG goes in as it is; other images go in losslessly. Throws when the
// image cannot be read, and for a JPEG that ends before its end marker.
QByteArray buildImageDocument(const QByteArray& bytes, const Logger& log);

} // namespace quirevo
