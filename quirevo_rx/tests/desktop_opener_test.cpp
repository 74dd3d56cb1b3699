#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "platform/desktop/desktop_file_opener.h"
#include "platform/desktop/desktop_url_opener.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// xdg-open ends with 0 when a program took the address or file, with 3 or 4 when none could.
struct HelperCase {
    const char* name;
    QByteArray script; // empty: no such program
    bool failed;
};

class DesktopOpeners : public testing::TestWithParam<HelperCase> {
protected:
    QString helper() {
        const QString path = dir.filePath(u"opener"_s);
        if (GetParam().script.isEmpty()) {
            return path;
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + GetParam().script + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QTemporaryDir dir;
};

TEST_P(DesktopOpeners, SayWhenTheHelperFoundNoProgram) {
    const QString arguments = dir.filePath(u"arguments"_s);
    DesktopUrlOpener urls(helper());
    int urlFailed = 0;
    urls.openUrlWatched(QUrl(u"https://web.test/hilfe?a=1&b=2"_s), [&] { ++urlFailed; });
    DesktopFileOpener files(helper());
    const QString document = dir.filePath(u"brief.pdf"_s);
    QFile(document).open(QIODevice::WriteOnly);
    int fileFailed = 0;
    files.openFileWatched(document, [&] { ++fileFailed; });
    if (GetParam().failed) {
        EXPECT_TRUE(test::eventually([&] { return urlFailed == 1 && fileFailed == 1; }));
        return;
    }
    // The helper gets the address and the path as they are, each as one argument.
    QStringList lines;
    EXPECT_TRUE(test::eventually([&] {
        QFile file(arguments);
        lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                               : QStringList();
        return lines.size() == 2;
    }));
    lines.sort();
    EXPECT_EQ(lines, (QStringList{document, u"https://web.test/hilfe?a=1&b=2"_s}));
    EXPECT_EQ(urlFailed, 0);
    EXPECT_EQ(fileFailed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopOpeners,
    testing::Values(HelperCase{"Opened", "echo \"$1\" >> \"$(dirname \"$0\")/arguments\"; exit 0", false},
                    HelperCase{"NoProgramForIt", "exit 3", true}, HelperCase{"ActionFailed", "exit 4", true},
                    HelperCase{"NoHelperAtAll", {}, true}),
    test::CaseName());

TEST(DesktopUrlOpener, OpensOnlyWebAddresses) {
    DesktopUrlOpener urls(u"/bin/true"_s);
    int failed = 0;
    urls.openUrlWatched(QUrl(u"file:///etc/passwd"_s), [&] { ++failed; });
    EXPECT_EQ(failed, 1) << "said at once";
    EXPECT_FALSE(urls.openUrl(QUrl(u"file:///etc/passwd"_s)));
}

TEST(DesktopFileOpener, SaysAtOnceThatAMissingFileCannotBeOpened) {
    DesktopFileOpener files(u"/bin/true"_s);
    int failed = 0;
    files.openFileWatched(u"/nonexistent/brief.pdf"_s, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
}

} // namespace
} // namespace quirevo
