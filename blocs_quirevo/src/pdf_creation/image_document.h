#pragma once

#include <QByteArray>

#include "common/logger.h"

namespace quirevo {

// A one-page PDF of an image file, the format recognised by its content: landscape A4 when the
// image is wider than high, otherwise portrait; scaled to fit inside the margins and centred.
// A JPEG goes in as it is, its EXIF orientation applied by the page's placement; other images
// go in losslessly. Throws when the image cannot be read.
QByteArray buildImageDocument(const QByteArray& bytes, const Logger& log);

} // namespace quirevo
