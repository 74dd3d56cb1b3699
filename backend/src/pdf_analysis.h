#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quirevo::backend {

struct DocumentInfo {
    std::int64_t pagecount = 0;
    std::int64_t colored = 0;
    bool a3 = false;
    bool landscape = false;
    std::string title; // the document's own title; empty when it has none
};

enum class DocumentKind { Pdf, PostScript, Other };

// Everything the service does with poppler: checks, analysis, previews and rasterising.
// Poppler keeps global state, so all work runs under one lock.
class PdfAnalysis final {
public:
    static DocumentKind sniff(std::string_view bytes);
    // A PDF that poppler opens without a password and that has at least one page.
    static bool isReadablePdf(const std::filesystem::path& file);
    static std::optional<DocumentInfo> analyse(const std::filesystem::path& file);
    // JPEG of one page (0-based), about 600 pixels on the long side; nullopt beyond the last page.
    static std::optional<std::string> preview(const std::filesystem::path& file, int page,
                                              const std::filesystem::path& scratchDir);
    // A new PDF whose pages are images of the original pages.
    static std::optional<std::string> rasterise(const std::filesystem::path& file,
                                                const std::filesystem::path& scratchDir);
};

} // namespace quirevo::backend
