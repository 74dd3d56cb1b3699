#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

// The umask most sessions start with; the service must not depend on a stricter one.
class UsualUmask {
public:
    UsualUmask()
        : m_old(umask(022)) {}
    ~UsualUmask() { umask(m_old); }

private:
    mode_t m_old;
};

class TempParent {
public:
    TempParent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quirevo-private-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempParent() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Everything at and below `root` that is not a folder of mode 0700 or a file of mode 0600.
std::string notPrivate(const std::filesystem::path& root) {
    std::ostringstream found;
    const auto check = [&](const std::filesystem::path& path) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            return; // removed meanwhile (a scratch file)
        }
        const mode_t mode = info.st_mode & 07777;
        if (mode != (S_ISDIR(info.st_mode) ? 0700 : 0600)) {
            found << path.string() << " has mode " << std::oct << mode << std::dec << "\n";
        }
    };
    check(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        check(entry.path());
    }
    return found.str();
}

// Every kind of file the service writes: database, certificates and keys, documents from PDF and
// PostScript uploads and the demo seed, cached previews, image copies.
void useEverything(TestService& service) {
    ApiClient api(service);
    const std::string token = api.login("demo", "demo1234");
    const auto job = api.uploadJob(token, makePdf(2));
    api.uploadJob(token, "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hallo) show showpage\n",
                  "?filename=skript.ps");
    const auto id = std::to_string(job.value("id", 0));
    const auto preview = api.get("/api/v1/jobs/" + id + "/preview/0", token);
    ASSERT_TRUE(preview && preview->status == 200);
    const auto jobs = bodyJson(api.get("/api/v1/jobs", token)).size();
    const auto copy = api.post("/api/v1/jobs/" + id + "?image=true", token);
    ASSERT_TRUE(copy && copy->status == 202);
    api.waitForJobs(token, jobs + 1);
}

TEST(PrivateFiles, ANewDataFolderAndAllInItAreForTheServicesUserOnly) {
    const UsualUmask usual;
    const TempParent parent;
    // Both folders are missing: the service creates them.
    const auto dir = parent.path() / "backend" / "data";
    TestService service({.seedDemoJobs = true}, dir);
    useEverything(service);
    EXPECT_EQ(notPrivate(parent.path() / "backend"), "");
}

TEST(PrivateFiles, AnExistingDataFolderIsClosedOnStart) {
    const UsualUmask usual;
    const TempParent parent;
    const auto dir = parent.path() / "data";
    {
        TestService older({.seedDemoJobs = true}, dir);
        useEverything(older);
        older.release();
    }
    // As earlier versions left it: readable by everyone.
    std::filesystem::permissions(dir, static_cast<std::filesystem::perms>(0755));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::filesystem::permissions(entry.path(),
                                     static_cast<std::filesystem::perms>(entry.is_directory() ? 0755 : 0644));
    }
    TestService service({}, dir);
    ApiClient api(service);
    api.uploadJob(api.login("demo", "demo1234"), makePdf(1));
    EXPECT_EQ(notPrivate(dir), "");
}

} // namespace
} // namespace quirevo::backend::test
