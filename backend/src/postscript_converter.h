#pragma once

#include <chrono>
#include <filesystem>

namespace quirevo::backend {

// Turns PostScript into PDF with Ghostscript in safe mode.
class PostScriptConverter final {
public:
    explicit PostScriptConverter(std::chrono::seconds timeLimit = std::chrono::seconds(30));

    bool convert(const std::filesystem::path& input, const std::filesystem::path& output) const;

private:
    std::chrono::seconds m_timeLimit;
};

} // namespace quirevo::backend
