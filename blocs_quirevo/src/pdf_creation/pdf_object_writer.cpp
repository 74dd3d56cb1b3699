/*
 * Assembles a PDF in one growing byte array, along with the helpers that format its numbers,
 * references, strings and compressed streams. A caller reserves numbers, writes each object once
 * in any order, then calls finish(), which turns the recorded byte offsets into the
 * cross-reference table. Misuse of the numbers throws std::logic_error instead of yielding a
 * broken file.
 */
#include "pdf_object_writer.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <libdeflate.h>

namespace quirevo::pdf {

PdfObjectWriter::PdfObjectWriter(qsizetype expectedSize) {
    m_out.reserve(expectedSize + 4096);
    // The second line's bytes above 127 tell transfer programs that the file is binary.
    m_out += "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
}

int PdfObjectWriter::reserve() {
    // -1 marks a number handed out but not yet written; object N sits at index N - 1, since PDF
    // numbers start at 1.
    m_offsets.append(-1);
    return static_cast<int>(m_offsets.size());
}

void PdfObjectWriter::begin(int number) {
    if (number < 1 || number > m_offsets.size() || m_offsets[number - 1] >= 0) {
        throw std::logic_error("PDF object " + std::to_string(number) + " not reserved or written twice");
    }
    // Taken before anything is appended, because the table must point at the object's number
    // itself.
    m_offsets[number - 1] = m_out.size();
    m_out += QByteArray::number(number);
    m_out += " 0 obj\n";
}

void PdfObjectWriter::object(int number, const QByteArray& dictionary) {
    begin(number);
    m_out += dictionary;
    m_out += "\nendobj\n";
}

void PdfObjectWriter::stream(int number, const QByteArray& entries, QByteArrayView data) {
    begin(number);
    m_out += "<< ";
    m_out += entries;
    m_out += " /Length ";
    // Counts the data alone: the line feed before "endstream" is not part of it.
    m_out += QByteArray::number(data.size());
    m_out += " >>\nstream\n";
    m_out += data;
    m_out += "\nendstream\nendobj\n";
}

QByteArray PdfObjectWriter::finish(int catalog, int info) {
    const qsizetype xref = m_out.size();
    // Object 0 heads the free list and has no entry in m_offsets, hence the + 1 here and in /Size.
    m_out += "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0) {
            throw std::logic_error("PDF object " + std::to_string(i + 1) + " reserved but not written");
        }
        // Readers find entries by position, so each must be exactly 20 bytes: ten digits, five
        // digits, the letter, and a two-byte line end made of space and line feed.
        m_out += QByteArray::number(m_offsets[i]).rightJustified(10, '0');
        m_out += " 00000 n \n";
    }
    m_out += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " + QByteArray::number(catalog) +
             " 0 R";
    if (info > 0) {
        m_out += " /Info " + QByteArray::number(info) + " 0 R";
    }
    m_out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    // Moves the bytes out, so the writer is spent after this.
    return std::move(m_out);
}

char* writeNumber(char* out, double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    // Rounds once on the scaled integer, so a carry reaches the whole part: 1.9996 with 3 decimals
    // becomes 2000 and prints "2". A tiny negative such as -0.0004 rounds to 0 and gets no minus
    // sign.
    long long fixed = std::llround(value * static_cast<double>(scale));
    if (fixed < 0) {
        *out++ = '-';
        fixed = -fixed;
    }
    out = std::to_chars(out, out + 20, fixed / scale).ptr;
    long long fraction = fixed % scale;
    // 1.05 with 3 decimals leaves 50 here; dropping the zero gives 5 in 2 places. The digits are
    // then filled in from the right, which restores the leading zero: ".05".
    if (fraction != 0) {
        int places = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        *out++ = '.';
        char* end = out + places;
        for (char* p = end; p != out; fraction /= 10) {
            *--p = static_cast<char>('0' + fraction % 10);
        }
        out = end;
    }
    return out;
}

void appendNumber(QByteArray& out, double value, int decimals) {
    char digits[kMaxNumberLength];
    out.append(digits, writeNumber(digits, value, decimals) - digits);
}

QByteArray pdfNumber(double value, int decimals) {
    QByteArray out;
    appendNumber(out, value, decimals);
    return out;
}

QByteArray pdfReference(int number) {
    return QByteArray::number(number) + " 0 R";
}

// Bits above the lowest 16 are dropped.
void appendHex16(QByteArray& out, uint value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(value >> 12) & 0xF], kHex[(value >> 8) & 0xF], kHex[(value >> 4) & 0xF],
                            kHex[value & 0xF]};
    out.append(digits, 4);
}

QByteArray flate(QByteArrayView data) {
    // libdeflate: zlib's format at zlib's default level in half of zlib's time. A compressor
    // holds large tables, so each thread keeps one.
    struct Compressor {
        libdeflate_compressor* c = libdeflate_alloc_compressor(6);
        ~Compressor() { libdeflate_free_compressor(c); }
    };
    // Built on a thread's first call and freed when that thread ends; a compressor must not be
    // used by two threads at once.
    thread_local const Compressor compressor;
    if (!compressor.c) {
        throw std::runtime_error("out of memory for compressing a PDF stream");
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor.c, static_cast<size_t>(data.size()));
    QByteArray compressed(static_cast<qsizetype>(bound), Qt::Uninitialized);
    const size_t length =
        libdeflate_zlib_compress(compressor.c, data.data(), static_cast<size_t>(data.size()), compressed.data(), bound);
    // Zero means the output did not fit, which the bound should rule out.
    if (length == 0) {
        throw std::runtime_error("could not compress a PDF stream");
    }
    compressed.truncate(static_cast<qsizetype>(length));
    return compressed;
}

// "A" becomes <FEFF0041>. Characters beyond 16 bits go out as their two surrogates, and
// hexadecimal needs no escaping.
QByteArray pdfTextString(QStringView text) {
    QByteArray out = "<FEFF";
    for (QChar c : text) {
        appendHex16(out, c.unicode());
    }
    out += '>';
    return out;
}

} // namespace quirevo::pdf
