#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace quirevo::pdf {

// Writes a PDF file object by object: numbers are handed out first, so that objects can refer to
// ones written later, and the cross-reference table is built from where each one landed.
// Needs Qt Core only.
class PdfObjectWriter {
public:
    explicit PdfObjectWriter(qsizetype expectedSize = 0);

    // The number of an object still to be written.
    int reserve();
    void object(int number, const QByteArray& dictionary);
    // A stream object; `dictionary` holds its entries without the brackets and the length.
    void stream(int number, const QByteArray& entries, QByteArrayView data);
    // Ends the file; every reserved object must have been written.
    QByteArray finish(int catalog, int info);

private:
    void begin(int number);

    QByteArray m_out;
    QList<qsizetype> m_offsets;
};

// A number as PDF writes it: fixed point with at most `decimals` places (up to 6), trailing zeros
// dropped. writeNumber() writes at most kMaxNumberLength characters and returns their end.
inline constexpr int kMaxNumberLength = 32;
char* writeNumber(char* out, double value, int decimals = 3);
void appendNumber(QByteArray& out, double value, int decimals = 3);
QByteArray pdfNumber(double value, int decimals = 4);

// "N 0 R": a reference to object N.
QByteArray pdfReference(int number);

// Four upper-case hexadecimal digits, as in text strings and character maps.
void appendHex16(QByteArray& out, uint value);

// zlib data as FlateDecode reads it.
QByteArray flate(QByteArrayView data);

// A text string in UTF-16 with its byte order mark, as hexadecimal, for outlines and document data.
QByteArray pdfTextString(QStringView text);

} // namespace quirevo::pdf
