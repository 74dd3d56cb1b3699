#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "case_name.h"
#include "intake/undecodable_names.h"

namespace quirevo {
namespace {

using test::PrintTo;

// A file whose name is raw bytes, as a program writing Latin-1 names leaves it.
void makeFile(const QTemporaryDir& dir, const std::string& name, const char* content = "%PDF-1.4") {
    const std::string path = QFile::encodeName(dir.path()).toStdString() + '/' + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_GT(::write(fd, content, std::char_traits<char>::length(content)), 0);
    ::close(fd);
}

struct NameCase {
    const char* name;
    std::string raw;
    QString after; // empty: left as it is
};

class UndecodableNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(UndecodableNames, BecomeValidOnesThatCanBeOpened) {
    QTemporaryDir dir;
    makeFile(dir, GetParam().raw);
    const int renamed = renameUndecodableNames(dir.path());
    const QStringList names = QDir(dir.path()).entryList(QDir::Files);
    if (GetParam().after.isEmpty()) {
        EXPECT_EQ(renamed, 0);
        return;
    }
    EXPECT_EQ(renamed, 1);
    ASSERT_EQ(names, QStringList{GetParam().after});
    QFile file(QDir(dir.path()).filePath(names.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "opened by the name Qt lists";
    EXPECT_EQ(file.readAll(), "%PDF-1.4");
}

INSTANTIATE_TEST_SUITE_P(Cases, UndecodableNames,
                         ::testing::Values(NameCase{"Latin1Umlaut",
                                                    "Br\xfc"
                                                    "cke.pdf",
                                                    QStringLiteral("Br_cke.pdf")},
                                           NameCase{"CutSequenceKeepsTheRest", "\xc3 \xc3\xa4.pdf", u"_ ä.pdf"_qs},
                                           NameCase{"ValidUtf8StaysAsItIs", "Brücke.pdf", {}}),
                         test::CaseName());

TEST(UndecodableNamesTaken, ANameAlreadyThereIsNeitherReplacedNorLost) {
    QTemporaryDir dir;
    makeFile(dir, "Br_cke.pdf", "first");
    makeFile(dir, "Br\xfc"
                  "cke.pdf");
    EXPECT_EQ(renameUndecodableNames(dir.path()), 0);
    QFile first(QDir(dir.path()).filePath(QStringLiteral("Br_cke.pdf")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
    const std::string raw = QFile::encodeName(dir.path()).toStdString() + "/Br\xfc"
                                                                          "cke.pdf";
    EXPECT_EQ(::access(raw.c_str(), F_OK), 0) << "the other file keeps its name";
}

} // namespace
} // namespace quirevo
