/*
 * Checks, measures and redraws PDF files through poppler. The public methods that open a file take
 * the poppler lock first and then call open(), which gives null for a file that cannot be used;
 * the mutex is not recursive, so these methods must not call each other. analyse() renders pages
 * small just to look for colour, while preview() and rasterise() turn pages into JPEG bytes by way
 * of a temporary file in the scratch directory. rasterise() passes those bytes on to
 * ImagePdfWriter, which makes the new PDF.
 */
#include "pdf_analysis.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "crypto.h"
#include "image_pdf_writer.h"

namespace quirevo::backend {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kPreviewLongSide = 600.0;
constexpr double kColorCheckDpi = 36.0;
constexpr double kRasterDpi = 150.0;
// Channel spread above which a pixel counts as coloured; keeps scanner noise on grey pages grey.
constexpr int kColorTolerance = 20;
// A3 is 842 x 1191 points, A4 595 x 842 and Letter 612 x 792: anything clearly bigger prints on A3.
constexpr double kA3ShortSide = 700.0;
constexpr double kA3LongSide = 1000.0;

// The helpers that touch poppler do not lock for themselves; the caller must hold this mutex while
// it uses a document, its pages or their images.
std::mutex& popplerLock() {
    static std::mutex lock;
    return lock;
}

void quietPoppler() {
    static std::once_flag once;
    // Replaces poppler's error output with a function that does nothing; the handler is global, so
    // setting it once per process is enough.
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::unique_ptr<poppler::document> open(const std::filesystem::path& file) {
    quietPoppler();
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
    // A file that needs a password still loads as an object but stays locked, so the null test
    // alone would let it through.
    if (!doc || doc->is_locked() || doc->pages() < 1) {
        return nullptr;
    }
    return doc;
}

struct PageSize {
    double width = 0;
    double height = 0;
};

PageSize effectiveSize(const poppler::page& page) {
    const auto rect = page.page_rect(poppler::media_box);
    PageSize size{rect.width(), rect.height()};
    // The media box does not take the page's rotation into account. Landscape and seascape are
    // quarter turns, so a 595 x 842 page turned that way counts as 842 x 595.
    const auto orientation = page.orientation();
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
        std::swap(size.width, size.height);
    }
    return size;
}

void configure(poppler::page_renderer& r) {
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // hasColor() steps through the image three bytes per pixel and depends on this format.
    r.set_image_format(poppler::image::format_rgb24);
}

bool hasColor(const poppler::image& img) {
    const char* data = img.const_data();
    for (int y = 0; y < img.height(); ++y) {
        // Rows may be padded, so each start comes from bytes_per_row() and not from 3 * width; the
        // wider type keeps the product from overflowing int on large images.
        const auto* row =
            reinterpret_cast<const unsigned char*>(data + static_cast<std::ptrdiff_t>(y) * img.bytes_per_row());
        for (int x = 0; x < img.width(); ++x) {
            const unsigned char* p = row + 3 * x;
            const int hi = std::max({p[0], p[1], p[2]});
            const int lo = std::min({p[0], p[1], p[2]});
            // One pixel is enough: 200/190/185 has a spread of 15 and passes as grey, 200/190/175
            // has 25 and makes the page coloured.
            if (hi - lo > kColorTolerance) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> toJpeg(const poppler::image& img, const std::filesystem::path& scratchDir) {
    const auto tmp = scratchDir / (crypto::randomHex(12) + ".jpg");
    std::optional<std::string> bytes;
    if (img.save(tmp.string(), "jpeg")) {
        bytes = readAll(tmp);
    }
    // The file is removed whether or not saving worked, and the error code keeps a failed removal
    // from throwing.
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return bytes;
}

std::string trimmed(std::string text) {
    // Taking the byte as unsigned keeps UTF-8 bytes above 0x7F, which could be negative as plain
    // char and be trimmed. Control characters go together with blanks.
    const auto notSpace = [](unsigned char c) { return c > ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

} // namespace

DocumentKind PdfAnalysis::sniff(std::string_view bytes) {
    // Readers accept a PDF header anywhere in the first kilobyte.
    if (bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos) {
        return DocumentKind::Pdf;
    }
    // The PDF test comes first, so a file that starts with "%!" but has "%PDF-" in its first 1024
    // bytes counts as Pdf.
    if (bytes.starts_with("%!")) {
        return DocumentKind::PostScript;
    }
    return DocumentKind::Other;
}

bool PdfAnalysis::isReadablePdf(const std::filesystem::path& file) {
    std::lock_guard lock(popplerLock());
    return open(file) != nullptr;
}

std::optional<DocumentInfo> PdfAnalysis::analyse(const std::filesystem::path& file) {
    // Declared before the document, so that the document is destroyed while the lock is still
    // held.
    std::lock_guard lock(popplerLock());
    const auto doc = open(file);
    if (!doc) {
        return std::nullopt;
    }
    DocumentInfo info;
    info.pagecount = doc->pages();
    const auto titleBytes = doc->get_title().to_utf8();
    info.title = trimmed(std::string(titleBytes.begin(), titleBytes.end()));
    poppler::page_renderer r;
    configure(r);
    for (int i = 0; i < doc->pages(); ++i) {
        const std::unique_ptr<poppler::page> page(doc->create_page(i));
        // A page that cannot be created still counts in pagecount but not in colored; if it is the
        // first one, a3 and landscape stay false.
        if (!page) {
            continue;
        }
        // The first page alone decides paper size and orientation for the whole document; a square
        // page is not landscape.
        if (i == 0) {
            const auto size = effectiveSize(*page);
            const double shortSide = std::min(size.width, size.height);
            const double longSide = std::max(size.width, size.height);
            info.a3 = shortSide > kA3ShortSide || longSide > kA3LongSide;
            info.landscape = size.width > size.height;
        }
        // At 36 dpi an A4 page is only about 298 x 421 pixels, which keeps the check of long
        // documents cheap.
        const auto img = r.render_page(page.get(), kColorCheckDpi, kColorCheckDpi);
        if (img.is_valid() && hasColor(img)) {
            ++info.colored;
        }
    }
    return info;
}

std::optional<std::string> PdfAnalysis::preview(const std::filesystem::path& file, int page,
                                                const std::filesystem::path& scratchDir) {
    std::lock_guard lock(popplerLock());
    const auto doc = open(file);
    if (!doc || page < 0 || page >= doc->pages()) {
        return std::nullopt;
    }
    const std::unique_ptr<poppler::page> p(doc->create_page(page));
    if (!p) {
        return std::nullopt;
    }
    const auto rect = p->page_rect(poppler::media_box);
    // The floor of 1.0 avoids a division by zero when the page box is empty.
    const double longSide = std::max({rect.width(), rect.height(), 1.0});
    // For A4, 600 * 72 / 842 gives about 51.3 dpi, which makes the 842-point side 600 pixels long.
    const double dpi = kPreviewLongSide * kPointsPerInch / longSide;
    poppler::page_renderer r;
    configure(r);
    const auto img = r.render_page(p.get(), dpi, dpi);
    if (!img.is_valid()) {
        return std::nullopt;
    }
    return toJpeg(img, scratchDir);
}

std::optional<std::string> PdfAnalysis::rasterise(const std::filesystem::path& file,
                                                  const std::filesystem::path& scratchDir) {
    std::lock_guard lock(popplerLock());
    const auto doc = open(file);
    if (!doc) {
        return std::nullopt;
    }
    ImagePdfWriter writer;
    const auto titleBytes = doc->get_title().to_utf8();
    writer.setTitle(std::string(titleBytes.begin(), titleBytes.end()));
    poppler::page_renderer r;
    configure(r);
    for (int i = 0; i < doc->pages(); ++i) {
        const std::unique_ptr<poppler::page> page(doc->create_page(i));
        // Unlike in analyse(), one failing page ends the whole run, so the result cannot silently
        // lack pages.
        if (!page) {
            return std::nullopt;
        }
        // Render upright so that the image page needs no rotation of its own.
        const auto img = r.render_page(page.get(), kRasterDpi, kRasterDpi);
        auto jpeg = img.is_valid() ? toJpeg(img, scratchDir) : std::nullopt;
        if (!jpeg) {
            return std::nullopt;
        }
        // The pixel size is turned back into points to keep the printed size: 1240 pixels * 72 /
        // 150 = 595.2 points, the width of A4.
        writer.addPage(std::move(*jpeg), img.width(), img.height(), img.width() * kPointsPerInch / kRasterDpi,
                       img.height() * kPointsPerInch / kRasterDpi);
    }
    return writer.finish();
}

} // namespace quirevo::backend
