#pragma once

#include <string>
#include <vector>

namespace quirevo::backend {

// Writes a PDF whose every page is one JPEG image filling the page.
class ImagePdfWriter final {
public:
    void setTitle(std::string title) { m_title = std::move(title); }
    void addPage(std::string jpeg, int pixelWidth, int pixelHeight, double widthPt, double heightPt);
    std::string finish() const;

private:
    struct Page {
        std::string jpeg;
        int pixelWidth = 0;
        int pixelHeight = 0;
        double widthPt = 0;
        double heightPt = 0;
    };
    std::vector<Page> m_pages;
    std::string m_title;
};

} // namespace quirevo::backend
