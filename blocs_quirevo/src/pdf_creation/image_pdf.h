#pragma once

#include <QByteArray>

#include "jpeg_info.h"

namespace quirevo::pdf {

// Image data ready for a PDF image stream.
struct PdfImage {
    QByteArray samples;
    bool dct = false;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    const char* colourSpace = "/DeviceRGB";
    bool invertedCmyk = false;
    QByteArray alpha; // soft mask samples, same depth; empty when opaque
    int orientation = 1;
};

// A JPEG file as it is, for a stream that PDF readers decode themselves.
PdfImage jpegImage(const QByteArray& bytes, const JpegInfo& info);

// A one-page PDF of the image: landscape A4 when it is shown wider than high, otherwise portrait;
// scaled to fit inside the margins, centred, upright as its orientation says. Needs Qt Core only,
// so that a JPEG can be turned into a PDF without loading anything of the GUI.
QByteArray writeImagePdf(const PdfImage& image);

} // namespace quirevo::pdf
