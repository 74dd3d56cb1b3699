#include "text_decoding.h"

#include <QStringDecoder>
#include <array>

namespace quirevo {

namespace {

// What 0x80 to 0x9F stand for; the five bytes that Windows-1252 leaves undefined keep their C1
// code points, as Latin-1 reads them.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

struct Utf8Sequence {
    int length = 1;
    bool wellFormed = false;
    char32_t code = 0;
};

// The sequence whose lead byte (0x80 or above) is at p[0]. An ill-formed one is as long as the
// longest start of a well-formed sequence there, at least one byte; each such part stands for one
// replacement character.
Utf8Sequence utf8Sequence(const unsigned char* p, qsizetype left) {
    const unsigned char lead = p[0];
    int continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong forms
        high = lead == 0xED ? 0x9F : high; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high; // nothing beyond U+10FFFF
    } else {
        return {};
    }
    for (int i = 1; i <= continuations; ++i) {
        if (i >= left || p[i] < low || p[i] > high) {
            return {i, false, 0};
        }
        code = (code << 6) | (p[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {continuations + 1, true, code};
}

struct Utf8Reading {
    QString text;
    qsizetype wellFormed = 0; // sequences beyond ASCII
    qsizetype illFormed = 0;
};

Utf8Reading readUtf8(QByteArrayView bytes) {
    Utf8Reading reading;
    // Never more UTF-16 units than bytes.
    reading.text = QString(bytes.size(), Qt::Uninitialized);
    QChar* const start = reading.text.data();
    QChar* out = start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            *out++ = QChar(static_cast<char16_t>(p[i++]));
            continue;
        }
        const Utf8Sequence sequence = utf8Sequence(p + i, size - i);
        i += sequence.length;
        if (!sequence.wellFormed) {
            ++reading.illFormed;
            *out++ = QChar(QChar::ReplacementCharacter);
        } else {
            ++reading.wellFormed;
            if (QChar::requiresSurrogates(sequence.code)) {
                *out++ = QChar(QChar::highSurrogate(sequence.code));
                *out++ = QChar(QChar::lowSurrogate(sequence.code));
            } else {
                *out++ = QChar(static_cast<char16_t>(sequence.code));
            }
        }
    }
    reading.text.truncate(out - start);
    return reading;
}

struct ByteOrderMark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// UTF-32 LE first: its mark begins with UTF-16 LE's.
const std::array<ByteOrderMark, 5> kMarks = {
    ByteOrderMark{QByteArrayView("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
    ByteOrderMark{QByteArrayView("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
    ByteOrderMark{QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    ByteOrderMark{QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    ByteOrderMark{QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

} // namespace

std::optional<QString> decodeTextFile(QByteArrayView bytes) {
    for (const ByteOrderMark& mark : kMarks) {
        if (!bytes.startsWith(mark.bytes)) {
            continue;
        }
        const QByteArrayView rest = bytes.sliced(mark.bytes.size());
        if (mark.encoding == QStringConverter::Utf8) {
            if (rest.contains('\0')) {
                return std::nullopt;
            }
            return readUtf8(rest).text;
        }
        // Stateless: a cut-off last character becomes a replacement character, not nothing.
        QStringDecoder decoder(mark.encoding,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(rest);
        if (text.contains(QChar(0))) {
            return std::nullopt;
        }
        return text;
    }
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict.decode(bytes);
    if (!strict.hasError()) {
        return text;
    }
    // A stray byte in a UTF-8 file is no reason to read all its umlauts as two letters each; a
    // Windows text has hardly any byte pairs that happen to be UTF-8.
    Utf8Reading reading = readUtf8(bytes);
    if (reading.illFormed * 2 <= reading.wellFormed) {
        return std::move(reading.text);
    }
    return fromWindows1252(bytes);
}

} // namespace quirevo
