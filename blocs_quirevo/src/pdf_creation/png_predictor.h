#pragma once

#include <QByteArray>

namespace quirevo::pdf {

// Writes image rows as PNG predictors do (PDF's /Predictor 15): each row as a filter type byte
// followed by its bytes less what the row before and the pixel to the left predict. Deflate
// then finds far more to compress in a photo or a scan than in the plain samples.
class PngPredictor {
public:
    // `rowBytes` bytes a row, `pixelBytes` bytes a pixel (1 when pixels are smaller than a byte).
    PngPredictor(QByteArray& out, qsizetype rowBytes, int pixelBytes);

    void addRow(const uchar* row);

private:
    QByteArray& m_out;
    qsizetype m_rowBytes;
    int m_pixelBytes;
    QByteArray m_previous;
};

} // namespace quirevo::pdf
