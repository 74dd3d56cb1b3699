#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quirevo::backend {

// Uploaded documents on disk, each under a random name that the service made up; the user's file
// name never becomes part of a path.
class DocumentStore final {
public:
    explicit DocumentStore(const std::filesystem::path& dataDir);

    // Returns the stored name.
    std::string store(std::string_view bytes);
    std::string copy(const std::string& name);
    std::optional<std::string> read(const std::string& name) const;
    void remove(const std::string& name);
    std::filesystem::path path(const std::string& name) const;
    // A fresh path for temporary files, removed by the caller.
    std::filesystem::path scratchFile(std::string_view extension) const;
    std::filesystem::path scratchDir() const { return m_scratch; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_scratch;
};

} // namespace quirevo::backend
