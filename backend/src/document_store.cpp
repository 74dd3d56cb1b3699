/*
 * Keeps documents as files under random names in one folder and offers a second folder for
 * unfinished work. New content is written to the scratch folder and then renamed into place, so a
 * document appears under its final name only when complete. Callers hold just the name, and each
 * use of it is checked against the pattern that store produces.
 */
#include "document_store.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "crypto.h"
#include "private_files.h"

namespace quirevo::backend {

namespace {

// As only digits, a to f and the ending pass, a name can't contain a slash or lead to another
// folder.
bool isStoredName(const std::string& name) {
    // Only names this store made: 32 hex digits and ".pdf".
    if (name.size() != 36 || !name.ends_with(".pdf")) {
        return false;
    }
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

DocumentStore::DocumentStore(const std::filesystem::path& dataDir)
    : m_dir(dataDir / "documents")
    , m_scratch(dataDir / "tmp") {
    private_files::ensureFolder(m_dir);
    private_files::ensureFolder(m_scratch);
    // Documents that earlier versions stored readable for everyone.
    private_files::closeAll(m_dir);
    // Leftovers of an earlier run that stopped half-way.
    for (const auto& entry : std::filesystem::directory_iterator(m_scratch)) {
        // With an error code, a leftover that can't be deleted does not keep the store from
        // starting.
        std::error_code ec;
        std::filesystem::remove(entry.path(), ec);
    }
}

std::string DocumentStore::store(std::string_view bytes) {
    // 16 random bytes give the 32 digits that isStoredName expects; the two must change together.
    const std::string name = crypto::randomHex(16) + ".pdf";
    const auto tmp = scratchFile(".part");
    private_files::write(tmp, bytes);
    std::filesystem::rename(tmp, path(name));
    return name;
}

std::string DocumentStore::copy(const std::string& name) {
    const auto bytes = read(name);
    if (!bytes) {
        throw std::runtime_error("document missing");
    }
    // The copy gets its own name and file, so removing one leaves the other in place.
    return store(*bytes);
}

std::optional<std::string> DocumentStore::read(const std::string& name) const {
    // Checked here because path would throw, while a reader gets nullopt for a bad name just as
    // for a missing file.
    if (!isStoredName(name)) {
        return std::nullopt;
    }
    std::ifstream in(path(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void DocumentStore::remove(const std::string& name) {
    if (!isStoredName(name)) {
        return;
    }
    std::error_code ec;
    std::filesystem::remove(path(name), ec);
    // Page images lie beside the document as name.0.jpg to name.3.jpg. Ones that don't exist are
    // no error.
    for (int page = 0; page < 4; ++page) {
        std::filesystem::remove(m_dir / (name + "." + std::to_string(page) + ".jpg"), ec);
    }
}

std::filesystem::path DocumentStore::path(const std::string& name) const {
    if (!isStoredName(name)) {
        throw std::invalid_argument("not a stored document name");
    }
    return m_dir / name;
}

// Only makes up a path and creates nothing. Files left there are deleted when the next store is
// constructed.
std::filesystem::path DocumentStore::scratchFile(std::string_view extension) const {
    return m_scratch / (crypto::randomHex(16) + std::string(extension));
}

} // namespace quirevo::backend
