#pragma once

#include <filesystem>
#include <string_view>

// The data folder holds accounts, PINs, tokens and documents: none of it is for other local users,
// whatever umask the service was started with.
namespace quirevo::backend::private_files {

// Creates the folder and any missing parents with mode 0700, or closes an existing one to 0700.
// Refuses shared folders such as /tmp (sticky bit), which must stay open to everyone.
void ensureFolder(const std::filesystem::path& dir);
// Writes a file (replacing one there) that only the service's user may read: mode 0600.
void write(const std::filesystem::path& file, std::string_view bytes);
// Creates an empty file with mode 0600 if missing, or closes an existing one to 0600.
void ensureFile(const std::filesystem::path& file);
// Closes a file to 0600 if it is there.
void closeFile(const std::filesystem::path& file);
// Closes files and folders below `dir` to 0600 and 0700; links are left alone.
void closeAll(const std::filesystem::path& dir);

} // namespace quirevo::backend::private_files
