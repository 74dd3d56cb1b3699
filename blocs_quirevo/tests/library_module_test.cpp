#include <stdexcept>

#include <gtest/gtest.h>

#include "common/library_module.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Test programs lie in bin/, the build's modules in ../lib, as seen from the code at the anchor.
void anchor() {}
const void* const kAnchor = reinterpret_cast<const void*>(&anchor);
const QString kDocuments = QStringLiteral(QUIREVO_PDF_DOCUMENTS_MODULE);

std::string failureOf(LibraryModule& module, const char* symbol) {
    try {
        module.resolve(symbol);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "loaded";
}

TEST(LibraryModule, FindsAModuleOfTheBuildAndKeepsIt) {
    LibraryModule module(kAnchor, kDocuments);
    const QFunctionPointer first = module.resolve("quirevoPdfMakeDocument");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(module.resolve("quirevoPdfMakeDocument"), first);
}

TEST(LibraryModule, ReportsWhatIsMissing) {
    LibraryModule absent(kAnchor, u"libquirevo_not_built.so"_s);
    EXPECT_EQ(failureOf(absent, "anything"), "libquirevo_not_built.so not loaded: not found");

    LibraryModule documents(kAnchor, kDocuments);
    const std::string noSymbol = failureOf(documents, "quirevoNoSuchFunction");
    EXPECT_NE(noSymbol.find("not loaded"), std::string::npos) << noSymbol;
    EXPECT_NE(noSymbol.find("quirevoNoSuchFunction"), std::string::npos) << noSymbol;
    // The failure is not remembered: the module may be there at the next try.
    EXPECT_NE(documents.resolve("quirevoPdfMakeDocument"), nullptr);
}

} // namespace
} // namespace quirevo
