#include "pdf_embedded_font.h"

#include <QtEndian>
#include <memory>
#include <stdexcept>

#include <hb-subset.h>

namespace quirevo::pdf {

namespace {

// Lets unique_ptr release a HarfBuzz object through its own destroy function, also when an
// exception leaves subsetFont early.
template <typename T, void (*Destroy)(T*)>
struct HbDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

hb_tag_t tagOf(const QByteArray& tag) {
    return hb_tag_from_string(tag.constData(), static_cast<int>(tag.size()));
}

// The drawn glyphs' outlines, with every glyph keeping its number, so that the pages' codes
// need no renumbering.
QByteArray subsetFont(const PdfFontSet::Font& font) {
    const Face builder(hb_face_builder_create());
    for (auto it = font.tables.cbegin(); it != font.tables.cend(); ++it) {
        const QByteArray& table = it.value();
        // The blob points at the table's bytes without copying them; font.tables keeps them alive
        // for the whole function. The builder takes its own reference, so the local one may go at
        // the end of each round.
        const Blob blob(hb_blob_create(table.constData(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_READONLY,
                                       nullptr, nullptr));
        hb_face_builder_add_table(builder.get(), tagOf(it.key()), blob.get());
    }
    const Blob whole(hb_face_reference_blob(builder.get()));
    const Face face(hb_face_create(whole.get(), 0));

    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) {
        throw std::runtime_error("out of memory for a font subset");
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    for (const auto& [glyph, text] : font.glyphs) {
        hb_set_add(glyphs, glyph);
    }
    hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"cmap", "GSUB", "GPOS", "GDEF", "kern"}) {
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    }
    // Retained numbers are what the identity mapping in writeEmbeddedFont relies on. The second
    // flag keeps the outline of glyph 0, so a missing character still shows its box.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) {
        throw std::runtime_error("could not make a subset of font " + font.postScriptName.toStdString());
    }
    const Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    // Copies the data, which belongs to the blob and goes away with it on return.
    return QByteArray(data, length);
}

// Reads a big-endian value, or gives the fallback when the table is absent or too short: offset 88
// needs at least 90 bytes.
qint16 signed16(const QByteArray& table, qsizetype offset, qint16 fallback = 0) {
    return offset + 2 <= table.size() ? qFromBigEndian<qint16>(table.constData() + offset) : fallback;
}

// Six capitals that mark the font as a subset; the same glyphs give the same name.
QByteArray subsetTag(const PdfFontSet::Font& font) {
    size_t hash = qHash(font.postScriptName);
    for (const auto& [glyph, text] : font.glyphs) {
        hash = hash * 31 + glyph;
    }
    QByteArray tag(6, 'A');
    for (char& c : tag) {
        // Takes base-26 digits, lowest first: a hash of 27 gives "BBAAAA".
        c = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

QByteArray toUnicode(const PdfFontSet::Font& font) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, const QString*>> entries;
    for (const auto& [glyph, text] : font.glyphs) {
        if (!text.text.isEmpty() && glyph <= 0xFFFF) {
            entries.emplace_back(glyph, &text.text);
        }
    }
    // A block holds at most 100 entries.
    for (size_t first = 0; first < entries.size(); first += 100) {
        const size_t end = std::min(entries.size(), first + 100);
        out += QByteArray::number(static_cast<qulonglong>(end - first)) + " beginbfchar\n";
        for (size_t i = first; i < end; ++i) {
            out += '<';
            appendHex16(out, entries[i].first);
            out += "> <";
            for (QChar c : *entries[i].second) {
                appendHex16(out, c.unicode());
            }
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Widths of runs of consecutive glyphs: "first [w w w]".
QByteArray widths(const PdfFontSet::Font& font) {
    QByteArray out = "[";
    quint32 next = 0;
    bool open = false;
    for (const auto& [glyph, text] : font.glyphs) {
        // The map is sorted by glyph, so a run ends at the first gap: glyphs 3, 4 and 7 give "[3
        // [w3 w4] 7 [w7]]". Testing open as well matters for glyph 0, which equals the initial
        // next before a run has begun.
        if (!open || glyph != next) {
            if (open) {
                out += "] ";
            }
            out += QByteArray::number(glyph) + " [";
            open = true;
        } else {
            out += ' ';
        }
        appendNumber(out, font.width(glyph));
        next = glyph + 1;
    }
    if (open) {
        out += ']';
    }
    out += ']';
    return out;
}

} // namespace

void writeEmbeddedFont(PdfObjectWriter& out, int number, const PdfFontSet::Font& font) {
    const QByteArray name = subsetTag(font) + '+' + font.postScriptName.toLatin1();
    // Reserved before anything is written, because the dictionaries below refer to objects that
    // follow them.
    const int descendant = out.reserve();
    const int descriptor = out.reserve();
    const int file = out.reserve();
    const int unicode = out.reserve();

    out.object(number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + pdfReference(descendant) + "] /ToUnicode " +
                           pdfReference(unicode) + " >>");
    // Identity-H takes each two-byte code as the character id, and the identity map takes that id
    // as the glyph number, so no translation table is needed.
    out.object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                               " /FontDescriptor " +
                               pdfReference(descriptor) + " /CIDToGIDMap /Identity /W " + widths(font) + " >>");

    const QByteArray head = font.tables.value("head");
    const QByteArray hhea = font.tables.value("hhea");
    const QByteArray os2 = font.tables.value("OS/2");
    // PDF wants font metrics in thousandths of an em: with 2048 units per em, 1024 becomes 500.
    const auto scaled = [&](double units) { return pdfNumber(units * 1000 / font.unitsPerEm, 0); };
    const qint16 ascent = signed16(hhea, 4);
    const qint16 descent = signed16(hhea, 6);
    // OS/2 has the capital height from its second version on.
    const qint16 capHeight = signed16(os2, 0) >= 2 ? signed16(os2, 88, ascent) : ascent;
    out.object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" +
                               scaled(signed16(head, 36)) + ' ' + scaled(signed16(head, 38)) + ' ' +
                               scaled(signed16(head, 40)) + ' ' + scaled(signed16(head, 42)) +
                               "] /ItalicAngle 0 /Ascent " + scaled(ascent) + " /Descent " + scaled(descent) +
                               " /CapHeight " + scaled(capHeight) + " /StemV 80 /FontFile2 " + pdfReference(file) +
                               " >>");
    const QByteArray subset = subsetFont(font);
    // Length1 is the size of the font before compression, so it is taken from the subset and not
    // from the stream.
    out.stream(file, "/Filter /FlateDecode /Length1 " + QByteArray::number(subset.size()), flate(subset));
    out.stream(unicode, "/Filter /FlateDecode", flate(toUnicode(font)));
}

} // namespace quirevo::pdf
