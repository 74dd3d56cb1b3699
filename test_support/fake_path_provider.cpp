/*
 * Composes the default folder paths below one temporary directory; the constructor creates none of
 * these sub-folders, so code under test may meet missing ones.
 */
#include "fake_path_provider.h"

namespace quirevo::test {

using namespace Qt::StringLiterals;

FakePathProvider::FakePathProvider()
    : m_temporary(m_root.filePath(u"tmp"_s))
    , m_documents(m_root.filePath(u"documents"_s))
    , m_downloads(m_root.filePath(u"downloads"_s))
    , m_applicationSupport(m_root.filePath(u"support"_s))
    , m_databases(m_root.filePath(u"databases"_s))
    , m_externalStorage{m_root.filePath(u"external0"_s), m_root.filePath(u"external1"_s)} {}

} // namespace quirevo::test
