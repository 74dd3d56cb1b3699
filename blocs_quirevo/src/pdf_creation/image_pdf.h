#pragma once

#include <QByteArray>
#include <QList>

#include "jpeg_info.h"
#include "pdf_object_writer.h"

namespace quirevo::pdf {

// Image data ready for a PDF image stream.
struct PdfImage {
    QByteArray samples;
    bool dct = false;
    // Samples and alpha are already compressed for FlateDecode (see compressImage()).
    bool flated = false;
    // Rows of samples and alpha as PNG's predictor writes them (see PngPredictor).
    bool predicted = false;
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

// Compresses the image's samples and alpha now, so that only the compressed form is kept while
// further pages are made.
void compressImage(PdfImage& image);

// A PDF with one page per image, in order. Each page is A4, landscape when its image is shown
// wider than high, otherwise portrait; the image is scaled to fit inside the margins, centred and
// upright as its orientation says. Needs Qt Core only, so that a JPEG can be turned into a PDF
// without loading anything of the GUI.
class ImagePdf {
public:
    explicit ImagePdf(qsizetype expectedSize = 0);

    void addPage(const PdfImage& image);
    QByteArray finish();

private:
    PdfObjectWriter m_pdf;
    int m_catalog = 0;
    int m_tree = 0;
    QList<int> m_pages;
};

// A one-page PDF of the image, as ImagePdf makes it.
QByteArray writeImagePdf(const PdfImage& image);

} // namespace quirevo::pdf
