#include "png_predictor.h"

#include <cstdlib>
#include <cstring>

namespace quirevo::pdf {

namespace {

uchar paeth(uchar left, uchar up, uchar upLeft) {
    // Written without branches: on a photo's noise they would be guessed wrong half the time.
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    const uchar upOrUpLeft = pb <= pc ? up : upLeft;
    return pa <= pb && pa <= pc ? left : upOrUpLeft;
}

} // namespace

PngPredictor::PngPredictor(QByteArray& out, qsizetype rowBytes, int pixelBytes)
    : m_out(out)
    , m_rowBytes(rowBytes)
    , m_pixelBytes(pixelBytes)
    , m_previous(rowBytes, '\0') {}

void PngPredictor::addRow(const uchar* row) {
    const auto* up = reinterpret_cast<const uchar*>(m_previous.constData());
    const qsizetype start = m_out.size();
    m_out.resize(start + 1 + m_rowBytes);
    auto* out = reinterpret_cast<uchar*>(m_out.data()) + start;
    *out++ = 4; // Paeth
    const qsizetype n = m_rowBytes;
    const int bpp = m_pixelBytes;
    for (qsizetype i = 0; i < n && i < bpp; ++i) {
        out[i] = static_cast<uchar>(row[i] - paeth(0, up[i], 0));
    }
    for (qsizetype i = bpp; i < n; ++i) {
        out[i] = static_cast<uchar>(row[i] - paeth(row[i - bpp], up[i], up[i - bpp]));
    }
    std::memcpy(m_previous.data(), row, static_cast<size_t>(n));
}

} // namespace quirevo::pdf
