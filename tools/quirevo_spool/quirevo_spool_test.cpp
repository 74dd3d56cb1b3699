#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case_name.h"
#include "cups_options.h"
#include "device_uri.h"
#include "document_name.h"
#include "eventually.h"
#include "file_descriptor.h"
#include "program_beside.h"
#include "spool_folder.h"
#include "spool_folder_writer.h"
#include "spool_options_json.h"
#include "user_file_identity.h"

namespace quirevo::spool {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

// ---- Job titles as file names ----

struct NameCase {
    const char* name;
    QString title;
    QString expected;
};

class DocumentNames : public testing::TestWithParam<NameCase> {};

TEST_P(DocumentNames, AreSafeAndKeepWhatIsReadable) {
    EXPECT_EQ(documentName(GetParam().title), GetParam().expected);
}

// In "Hostile" the slashes become "_" first, giving ".._a_b _q_", and trimming then removes the
// two leading dots. In the last case 119 letters and two emoji make 123 UTF-16 units; a cut at 120
// would fall inside the first emoji, so 119 letters remain. The zero character in the control case
// reaches the function because the _s literal keeps its full length.
INSTANTIATE_TEST_SUITE_P(
    All, DocumentNames,
    testing::Values(NameCase{"Plain", u"Bericht"_s, u"Bericht"_s},
                    NameCase{"Hostile", u"../a/b \"q\"\x01"_s, u"_a_b _q_"_s},
                    NameCase{"WindowsPath", u"C:\\Users\\x\\Brief.docx"_s, u"C__Users_x_Brief.docx"_s},
                    NameCase{"RefusedCharacters", u"a*b?c<d>e|f"_s, u"a_b_c_d_e_f"_s},
                    NameCase{"LinesAndTabsBecomeOneBlank", u"  Zeile\r\n\tzwei  "_s, u"Zeile zwei"_s},
                    NameCase{"ControlAndDeleteDropped", u"a\u007fb\u009bc\u0000d"_s, u"abcd"_s},
                    NameCase{"DirectionOverrideDropped", u"Rechnung\u202Efdp.exe"_s, u"Rechnungfdp.exe"_s},
                    NameCase{"NoHiddenName", u".bashrc"_s, u"bashrc"_s},
                    NameCase{"OnlyDotsLeaveNothing", u".. ."_s, QString()},
                    NameCase{"OnlyControlsLeaveNothing", u"\u0001\u0002"_s, QString()},
                    NameCase{"UmlautsAndEmojiStay", u"Grüße 😀 aus Köln"_s, u"Grüße 😀 aus Köln"_s},
                    NameCase{"LoneSurrogateDropped", u"a"_s + QChar(0xD800) + u"b"_s, u"ab"_s},
                    NameCase{"LongTitleCut", QString(200, u'x'), QString(kMaxNameLength, u'x')},
                    NameCase{"CutNeverSplitsACharacter", QString(kMaxNameLength - 1, u'x') + u"😀😀"_s,
                             QString(kMaxNameLength - 1, u'x')}),
    test::CaseName());

// ---- Job options as the options file ----

struct OptionsCase {
    const char* name;
    QString title;
    int copies;
    // The raw option text as CUPS would pass it; the test sends it through parseCupsOptions, so
    // these cases cover the parser and the mapping together.
    QString cupsOptions;
    QJsonObject expected;
};

// A fixed time, passed in where the program uses the current one, makes the name of an untitled
// document predictable down to the 42 milliseconds.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 5, 7, 42));

// Builds the complete expected object. In duplex, 0 stands for one-sided, 1 for turning on the
// long edge and 2 for the short edge.
QJsonObject options(const QString& filename, int copies, int duplex, bool color, bool a3) {
    return {
        {u"filename"_s, filename}, {u"copies"_s, copies}, {u"duplex"_s, duplex}, {u"color"_s, color}, {u"a3"_s, a3}};
}

class SpoolOptionsJson : public testing::TestWithParam<OptionsCase> {};

TEST_P(SpoolOptionsJson, CarryWhatThePrintDialogChose) {
    const OptionsCase& c = GetParam();
    // Compares whole objects, so a missing or an additional key fails as well as a wrong value;
    // the order of keys does not matter.
    EXPECT_EQ(spoolOptionsJson(PrintJob{c.title, c.copies, parseCupsOptions(c.cupsOptions)}, kNow), c.expected);
}

// Several cases give two options that contradict each other, to fix which one wins: sides over
// Duplex, ColorModel over print-color-mode, and media over PageSize. So "media=A4 PageSize=A3" is
// not A3. Copies are brought into range instead of refused: 0 becomes 1 and 5000 becomes
// kMaxCopies. "a3plus" guards against matching A3 as a mere prefix.
INSTANTIATE_TEST_SUITE_P(
    All, SpoolOptionsJson,
    testing::Values(
        // What the scheduler hands over for lp -n 2 -o sides=two-sided-long-edge -o ColorModel=Gray -t Bericht.
        OptionsCase{"GrayLongEdgeTwoCopies", u"Bericht"_s, 2,
                    u"ColorModel=Gray finishings=3 number-up=1 print-color-mode=monochrome sides=two-sided-long-edge "
                    "job-uuid=urn:uuid:80dbc35e document-name-supplied=three.pdf Duplex=DuplexNoTumble"_s,
                    options(u"Bericht"_s, 2, 1, false, false)},
        OptionsCase{"ColourShortEdgeA3", u"Plakat"_s, 1, u"ColorModel=RGB sides=two-sided-short-edge media=A3"_s,
                    options(u"Plakat"_s, 1, 2, true, true)},
        OptionsCase{"QueueOptionsOnly", u"x"_s, 1, u"Duplex=DuplexTumble PageSize=A3 ColorModel=CMYK"_s,
                    options(u"x"_s, 1, 2, true, true)},
        OptionsCase{"QueueColourModelWinsOverTheGenericMode", u"x"_s, 1, u"print-color-mode=color ColorModel=Gray"_s,
                    options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"GenericColourMode", u"x"_s, 1, u"print-color-mode=color"_s, options(u"x"_s, 1, 0, true, false)},
        OptionsCase{"OneSidedWinsOverAStaleDuplex", u"x"_s, 1, u"sides=one-sided Duplex=DuplexNoTumble"_s,
                    options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"IsoMediaName", u"x"_s, 1, u"media=iso_a3_297x420mm"_s, options(u"x"_s, 1, 0, false, true)},
        OptionsCase{"MediaListWithA3", u"x"_s, 1, u"media=Plain,A3,Tray1"_s, options(u"x"_s, 1, 0, false, true)},
        OptionsCase{"MediaA4WinsOverPageSize", u"x"_s, 1, u"media=A4 PageSize=A3"_s,
                    options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"NotA3ButAlike", u"x"_s, 1, u"media=a3plus"_s, options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"QuotedValues", u"x"_s, 1, u"media='A3' ColorModel=\"RGB\" sides=two-sided-long\\-edge"_s,
                    options(u"x"_s, 1, 1, true, true)},
        OptionsCase{"NothingChosenIsBlackAndWhiteSimplexA4", u"x"_s, 1, QString(), options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"TooFewCopies", u"x"_s, 0, QString(), options(u"x"_s, 1, 0, false, false)},
        OptionsCase{"TooManyCopies", u"x"_s, 5000, QString(), options(u"x"_s, kMaxCopies, 0, false, false)},
        OptionsCase{"HostileTitle", u"../a/b \"q\"\x01"_s, 1, QString(), options(u"_a_b _q_"_s, 1, 0, false, false)},
        OptionsCase{"UntitledIsNamedByTheTime", u" \u0001 "_s, 1, QString(),
                    options(u"document_"_s + kNow.toString(Qt::ISODateWithMs), 1, 0, false, false)}),
    test::CaseName());

TEST(CupsOptions, QuotesEscapesBracesAndBareNames) {
    // After C++ unescaping, the value of c reads "q\"z" with its outer quotes, and the escaped
    // quote survives as q"z. The blank in d is protected by braces, which stay in the value, and
    // the one in f by a backslash, which does not. "e=" has an empty value, unlike the bare
    // "collate", which means true.
    const QHash<QString, QString> parsed =
        parseCupsOptions(u"  a=1 B='x y' c=\"q\\\"z\" collate nofit-to-page d={x=1 y=2} e= f=a\\ b"_s);
    const QHash<QString, QString> expected{{u"a"_s, u"1"_s},
                                           {u"b"_s, u"x y"_s},
                                           {u"c"_s, u"q\"z"_s},
                                           {u"collate"_s, u"true"_s},
                                           {u"fit-to-page"_s, u"false"_s},
                                           {u"d"_s, u"{x=1 y=2}"_s},
                                           {u"e"_s, QString()},
                                           {u"f"_s, u"a b"_s}};
    EXPECT_EQ(parsed, expected);
}

// ---- The queue's device address ----

struct UriCase {
    const char* name;
    QString uri;
    std::optional<QString> folder; // nullopt: refused
    // Compared only for an accepted address, so the refused cases leave the default in place.
    qint64 maxDocumentSize = kDefaultMaxDocumentSize;
};

class DeviceUris : public testing::TestWithParam<UriCase> {};

TEST_P(DeviceUris, NameAnAbsoluteFolderAndALimit) {
    const UriCase& c = GetParam();
    const std::optional<DeviceAddress> address = parseDeviceUri(c.uri);
    // Stops the test when one side has a value and the other has none, so both can be dereferenced
    // below.
    ASSERT_EQ(address.has_value(), c.folder.has_value());
    if (address) {
        EXPECT_EQ(address->folder, *c.folder);
        EXPECT_EQ(address->maxDocumentSize, c.maxDocumentSize);
    }
}

// The limit 1048577 is one more than the largest accepted number of MiB. "EmptyHost" covers three
// things at once: the "///" form, a percent-encoded blank and a trailing slash that has to go.
// "WithHost" differs from it by one slash, which turns "server" into a host.
INSTANTIATE_TEST_SUITE_P(
    All, DeviceUris,
    testing::Values(UriCase{"Path", u"quirevo-spool:/var/spool/orbelprint"_s, u"/var/spool/orbelprint"_s},
                    UriCase{"EmptyHost", u"quirevo-spool:///srv/spool%20neu/"_s, u"/srv/spool neu"_s},
                    UriCase{"BareSchemeIsTheDefault", u"quirevo-spool:"_s, u"/var/spool/orbelprint"_s},
                    UriCase{"DotsResolved", u"quirevo-spool:/var/spool/../tmp/x"_s, u"/var/tmp/x"_s},
                    UriCase{"Limit", u"quirevo-spool:/tmp/x?max-mib=200"_s, u"/tmp/x"_s, 200 * kMiB},
                    UriCase{"LimitOfTheDefaultFolder", u"quirevo-spool:?max-mib=1"_s, u"/var/spool/orbelprint"_s, kMiB},
                    UriCase{"ZeroLimit", u"quirevo-spool:/tmp/x?max-mib=0"_s, std::nullopt},
                    UriCase{"SignedLimit", u"quirevo-spool:/tmp/x?max-mib=+5"_s, std::nullopt},
                    UriCase{"LimitBeyondATebibyte", u"quirevo-spool:/tmp/x?max-mib=1048577"_s, std::nullopt},
                    UriCase{"LimitTwice", u"quirevo-spool:/tmp/x?max-mib=1&max-mib=2"_s, std::nullopt},
                    UriCase{"OtherQuery", u"quirevo-spool:/tmp/x?y=1"_s, std::nullopt},
                    UriCase{"Relative", u"quirevo-spool:spool"_s, std::nullopt},
                    UriCase{"WithHost", u"quirevo-spool://server/spool"_s, std::nullopt},
                    UriCase{"OtherScheme", u"file:/tmp/x"_s, std::nullopt}),
    test::CaseName());

// ---- The backend program: what lands in the folder ----

QString program() {
    return test::programBeside(u"quirevo-spool"_s);
}
// Serves as both user id and group id wherever the tests switch to this user or give a folder
// away.
constexpr uid_t kNobody = 65534;

QString userName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Whether the user nobody may use `path` for `mode` (access()): asked of a child that has become
// nobody, so every folder on the way counts, as it does for the backend.
bool nobodyMay(const QString& path, int mode) {
    const QByteArray encoded = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const bool nobody = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(nobody && ::access(encoded.constData(), mode) == 0 ? 0 : 1);
    }
    int status = -1;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The backend as nobody runs it, or why it cannot: the build may lie where only its owner enters
// (a checkout in /root). Then a copy goes into a temporary folder of its own, open to all along
// its path, and is removed with the tests.
struct ProgramForNobody {
    QString path;
    QString whyNot;
};

const ProgramForNobody& programForNobody() {
    static std::unique_ptr<QTemporaryDir> copyFolder;
    static const ProgramForNobody found = [] {
        if (nobodyMay(program(), X_OK)) {
            return ProgramForNobody{program(), {}};
        }
        for (const QString& parent : {QDir::tempPath(), u"/tmp"_s, u"/var/tmp"_s}) {
            auto folder = std::make_unique<QTemporaryDir>(parent + u"/quirevo-spool-XXXXXX"_s);
            const QString copy = folder->filePath(u"quirevo-spool"_s);
            if (!folder->isValid() || ::chmod(QFile::encodeName(folder->path()).constData(), 0755) != 0 ||
                !QFile::copy(program(), copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0 ||
                !nobodyMay(copy, X_OK)) {
                continue;
            }
            copyFolder = std::move(folder);
            return ProgramForNobody{copy, {}};
        }
        return ProgramForNobody{
            {}, u"the user nobody can neither run %1 nor a copy in a temporary folder"_s.arg(program())};
    }();
    return found;
}

// Whoever runs the tests prints: CUPS names the job's user.
QString me() {
    return userName(::geteuid());
}

// The size covers the part before the closing "%%EOF\n", so the result is 6 bytes longer. The
// header alone has 19 bytes; a smaller size adds no filler, and the default gives 25 bytes in all.
QByteArray somePdf(qsizetype size = 0) {
    QByteArray pdf = "%PDF-1.4\n% spooled\n";
    if (pdf.size() < size) {
        pdf += QByteArray(size - pdf.size(), 'x');
    }
    return pdf + "%%EOF\n";
}
// Makes the total exact by taking off the 6 closing bytes. This holds from 25 bytes up; below that
// the header alone is already too long.
QByteArray pdfOfSize(qsizetype size) {
    return somePdf(size - 6);
}

// The folder goes in as it is, without percent-encoding, and the query has to bring its own "?".
QString address(const QString& folder, const QString& query = {}) {
    return u"quirevo-spool:"_s + folder + query;
}

struct BackendRun {
    // Stays -1 when the program did not start or did not end normally, a value that no expected
    // status can match.
    int exitCode = -1;
    QString err;
    QString out;
};

// Restrictions that the child process puts on itself before it becomes the backend; the test
// process keeps its own rights and limits. A file size limit of 0 means none.
struct Limits {
    bool asNobody = false;    // the way CUPS runs a backend that is not installed for root
    rlim_t fileSizeLimit = 0; // a write that fails halfway, as on a full disk
};

BackendRun runBackend(const QStringList& args, const QString& deviceUri, const QByteArray& document,
                      Limits limits = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DEVICE_URI"_s, deviceUri);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([limits] {
        if (limits.fileSizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN); // a failed write then, not a killed process
            const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(99);
        }
    });
    process.start(limits.asNobody ? programForNobody().path : program(), args);
    if (!process.waitForStarted()) {
        return {};
    }
    process.write(document);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return BackendRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromUtf8(process.readAllStandardError()),
                      QString::fromUtf8(process.readAllStandardOutput())};
}

// Lists hidden files too, so a leftover with a leading dot is noticed, but not folders. Sorting by
// name puts "x.pdf" directly ahead of "x.pdf.options", which the tests rely on when they take
// files[0] as the document.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
// Every file below `folder`, links included, as paths relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    // Walks into subfolders but does not follow links to folders, so whatever lies behind a link
    // has to be checked by a call of its own.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    return files;
}

// Uses lstat, so a link is reported as a link and cannot pass for the folder or file it points to.
struct stat statOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// The arguments in the order of the backend's command line: job id, user, title, copies and
// options. Without a sixth one the document comes from standard input.
QStringList job(const QString& user = me()) {
    return {u"7"_s, user, u"Bericht"_s, u"2"_s, u"ColorModel=Gray sides=two-sided-long-edge"_s};
}

// Gives each test a fresh spool folder inside a temporary one. The folders of the users are left
// for the backend to make.
class SpoolBackend : public testing::Test {
protected:
    SpoolBackend() {
        // Reachable for an unprivileged backend; the spool folder is its owner's alone to change.
        for (const QString& path : {m_dir.path(), folder()}) {
            QDir().mkpath(path);
            // Sets mode 0755 explicitly, since QTemporaryDir makes its folder for the owner alone
            // and the mode of a new folder depends on the umask. Without access for others, a
            // backend running as nobody could not even reach the spool folder.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        }
    }
    QString folder() const { return m_dir.filePath(u"spool"_s); }
    QString userFolder(const QString& user = me()) const { return folder() + u'/' + user; }

    QTemporaryDir m_dir;
};

TEST_F(SpoolBackend, PutsThePdfAndItsOptionsIntoTheUsersOwnFolder) {
    // At 200 KiB the document exceeds what a Linux pipe holds by default, so the backend has to
    // put it together from several reads.
    const QByteArray pdf = somePdf(200 * 1024);
    const BackendRun run = runBackend(job(), address(folder()), pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // entries() leaves out folders, so the user's own folder does not count here.
    EXPECT_EQ(entries(folder()), QStringList()) << "nothing outside the user's folder";
    const QStringList files = entries(userFolder());
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const QString pdfName = files[0];
    EXPECT_TRUE(pdfName.startsWith(u"job-7-"_s) && pdfName.endsWith(u".pdf"_s)) << pdfName.toStdString();
    // The options file is tied to its document by name alone: the complete PDF name with
    // ".options" added.
    EXPECT_EQ(files[1], pdfName + u".options"_s);

    QFile document(QDir(userFolder()).filePath(pdfName));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_EQ(document.readAll(), pdf);
    QFile optionsFile(QDir(userFolder()).filePath(files[1]));
    ASSERT_TRUE(optionsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(optionsFile.readAll()).object(), options(u"Bericht"_s, 2, 1, false, false));
    // Only the job's user opens the folder and reads the files.
    const struct stat folderInfo = statOf(userFolder());
    EXPECT_TRUE(S_ISDIR(folderInfo.st_mode));
    // The mask keeps the set-id and sticky bits as well, so these must be clear too.
    EXPECT_EQ(folderInfo.st_mode & 07777, 0700u);
    EXPECT_EQ(folderInfo.st_uid, ::geteuid());
    for (const QString& name : files) {
        const struct stat info = statOf(QDir(userFolder()).filePath(name));
        EXPECT_EQ(info.st_mode & 07777, 0600u) << name.toStdString();
        EXPECT_EQ(info.st_uid, ::geteuid()) << name.toStdString();
    }
    EXPECT_TRUE(run.err.contains(u"INFO: \"Bericht\" is in the spool folder"_s)) << run.err.toStdString();
}

// CUPS runs the backend as root (mode 0700); each job goes to the user who printed it, and to nobody else.
TEST_F(SpoolBackend, HandsEachJobToTheUserWhoPrintedIt) {
    // The backend can take on another identity only when started as root, and nobody must have an
    // account to be found by name.
    if (::geteuid() != 0 || userName(kNobody).isEmpty()) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    const QString nobody = userName(kNobody);
    // Two users share one spool folder, and the second job must work beside the folder made for
    // the first.
    for (const QString& user : {nobody, me()}) {
        const BackendRun run = runBackend(job(user), address(folder()), somePdf());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    EXPECT_EQ(entries(folder()), QStringList());
    // me() is paired with id 0 because the test gets this far only as root.
    for (const auto& [user, uid] : {std::pair{nobody, kNobody}, std::pair{me(), uid_t(0)}}) {
        const struct stat folderInfo = statOf(userFolder(user));
        EXPECT_EQ(folderInfo.st_uid, uid) << user.toStdString();
        EXPECT_EQ(folderInfo.st_mode & 07777, 0700u) << user.toStdString();
        const QStringList files = entries(userFolder(user));
        ASSERT_EQ(files.size(), 2) << user.toStdString();
        for (const QString& name : files) {
            const struct stat info = statOf(QDir(userFolder(user)).filePath(name));
            EXPECT_EQ(info.st_uid, uid) << name.toStdString();
            EXPECT_EQ(info.st_mode & 07777, 0600u) << name.toStdString();
        }
    }
}

TEST_F(SpoolBackend, ReadsTheDocumentFromAFileAndNeverReusesAName) {
    const QString file = m_dir.filePath(u"doc.pdf"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(somePdf());
    // Writes out the buffered content before the backend opens the file by its path.
    out.close();
    // Both runs use job id 7. The text on standard input is not a PDF, so success already shows
    // that the backend took the file instead.
    for (int i = 0; i < 2; ++i) {
        const BackendRun run =
            runBackend(job() + QStringList{file}, address(folder()), "ignored: the file is the document");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    const QStringList files = entries(userFolder());
    // Two runs leave a PDF and an options file each, four in all; a reused name would leave fewer.
    ASSERT_EQ(files.size(), 4) << "the same job id twice gives two documents";
    QFile first(QDir(userFolder()).filePath(files[0]));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), somePdf());
}

// The limit itself is still allowed: with max-mib=1 a document of exactly 1048576 bytes passes.
// The failure cases below send one byte more.
TEST_F(SpoolBackend, TakesADocumentUpToItsLimit) {
    const BackendRun run = runBackend(job(), address(folder(), u"?max-mib=1"_s), pdfOfSize(kMiB));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList files = entries(userFolder());
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QFileInfo(QDir(userFolder()).filePath(files[0])).size(), kMiB);
}

// Names the obstacle that the failure test puts in the way before it starts the backend.
enum class Setup {
    None,
    MissingFolder,
    ReadOnlyFolder,         // as root: the backend runs as nobody, and prints as nobody
    FolderWritableByOthers, // anyone could put a folder or a link in a user's place
    LinkAsUsersFolder,      // the user's folder is a link to another folder
    UsersFolderOfAnother,   // the user's folder belongs to someone else
    // The limit is 16 KiB, set in the backend's process.
    FileSizeLimit,
    RunsAsNobody, // not installed for root: it cannot hand a job to anyone else
};

struct FailureCase {
    const char* name;
    QByteArray document;
    qsizetype documentSize; // instead of `document` unless 0
    Setup setup;
    QString user; // the job's user; empty: whoever runs the tests
    QString query;
    // The status CUPS acts on: 4 stops the queue and keeps the job, for trouble with the folder or
    // the installation, while 5 gives up this one job.
    int exitCode;
    QString message;
    bool needsRoot = false;
};

// Takes the temporary folders from SpoolBackend and the case from the parameter interface.
class SpoolBackendFailures : public SpoolBackend, public testing::WithParamInterface<FailureCase> {};

// A job that cannot be delivered fails with a status the scheduler shows, and leaves nothing behind.
TEST_P(SpoolBackendFailures, FailVisiblyAndLeaveNothingBehind) {
    const FailureCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root) {
        GTEST_SKIP() << "needs root";
    }
    QString target = folder();
    QString user = c.user.isEmpty() ? me() : c.user;
    Limits limits;
    const QString elsewhere = m_dir.filePath(u"elsewhere"_s);
    QDir().mkdir(elsewhere);
    switch (c.setup) {
    case Setup::None:
        break;
    case Setup::MissingFolder:
        target = m_dir.filePath(u"gone"_s);
        break;
    case Setup::ReadOnlyFolder:
        ::chmod(QFile::encodeName(folder()).constData(), 0555);
        limits.asNobody = root; // the owner's missing write permission does not stop root
        user = root ? userName(kNobody) : user;
        break;
    case Setup::FolderWritableByOthers:
        ::chmod(QFile::encodeName(folder()).constData(), 0777);
        break;
    case Setup::LinkAsUsersFolder:
        ASSERT_TRUE(QFile::link(elsewhere, userFolder(user)));
        break;
    case Setup::UsersFolderOfAnother:
        ASSERT_TRUE(QDir().mkdir(userFolder(user)));
        ASSERT_EQ(::chown(QFile::encodeName(userFolder(user)).constData(), kNobody, kNobody), 0);
        break;
    case Setup::FileSizeLimit:
        limits.fileSizeLimit = 16 * 1024;
        break;
    case Setup::RunsAsNobody:
        limits.asNobody = true;
        break;
    }
    if (limits.asNobody) {
        if (!programForNobody().whyNot.isEmpty()) {
            GTEST_SKIP() << programForNobody().whyNot.toStdString();
        }
        if (!nobodyMay(target, X_OK)) {
            GTEST_SKIP() << "the user nobody cannot enter the test's folder " << target.toStdString();
        }
    }
    const QByteArray document = c.documentSize > 0 ? pdfOfSize(c.documentSize) : c.document;
    const BackendRun run = runBackend(job(user), address(target, c.query), document, limits);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.section(u"ERROR: "_s, 1).section(u'\n', 0, 0).contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(filesUnder(folder()), QStringList());
    EXPECT_EQ(filesUnder(elsewhere), QStringList());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"gone"_s)));
}

INSTANTIATE_TEST_SUITE_P(
    All, SpoolBackendFailures,
    testing::Values(FailureCase{"NotAPdf", "Hallo Welt\n", 0, Setup::None, {}, {}, 5, u"the document is not a PDF"_s},
                    FailureCase{"EmptyDocument", QByteArray(), 0, Setup::None, {}, {}, 5, u"the document is empty"_s},
                    FailureCase{
                        "MissingFolder", somePdf(), 0, Setup::MissingFolder, {}, {}, 4, u"no spool folder at "_s},
                    FailureCase{"UnwritableFolder",
                                somePdf(),
                                0,
                                Setup::ReadOnlyFolder,
                                {},
                                {},
                                4,
                                u"no permission to write into the spool folder "_s},
                    // Only this job's own: the next one may well fit.
                    FailureCase{"WriteFailsHalfway",
                                somePdf(64 * 1024),
                                0,
                                Setup::FileSizeLimit,
                                {},
                                {},
                                5,
                                u"cannot write into the folder "_s},
                    FailureCase{"UnknownUser",
                                somePdf(),
                                0,
                                Setup::None,
                                u"quirevo-no-such-user"_s,
                                {},
                                5,
                                u"no local user quirevo-no-such-user"_s},
                    FailureCase{"FolderWritableByOthers",
                                somePdf(),
                                0,
                                Setup::FolderWritableByOthers,
                                {},
                                {},
                                4,
                                u"may be changed by others"_s},
                    FailureCase{"LinkInPlaceOfTheUsersFolder",
                                somePdf(),
                                0,
                                Setup::LinkAsUsersFolder,
                                {},
                                {},
                                5,
                                u"is a link or a file, not a folder"_s},
                    FailureCase{"UsersFolderOfAnotherUser",
                                somePdf(),
                                0,
                                Setup::UsersFolderOfAnother,
                                {},
                                {},
                                5,
                                u"belongs to another user"_s,
                                true},
                    FailureCase{"AnotherUsersJobWithoutRoot",
                                somePdf(),
                                0,
                                Setup::RunsAsNobody,
                                u"root"_s,
                                {},
                                4,
                                u"cannot hand the job of root to its user"_s,
                                true},
                    FailureCase{"LargerThanTheLimit",
                                {},
                                kMiB + 1,
                                Setup::None,
                                {},
                                u"?max-mib=1"_s,
                                5,
                                u"the document is larger than 1 MiB"_s},
                    FailureCase{"LargerThanTheUsualLimit",
                                {},
                                64 * kMiB + 1,
                                Setup::None,
                                {},
                                {},
                                5,
                                u"the document is larger than 64 MiB"_s}),
    test::CaseName());

// Leaves the input open after part of the document, so the backend is waiting for more when the
// cancel arrives. It cannot use runBackend, which closes the input and waits for the end.
TEST_F(SpoolBackend, ACancelledJobLeavesNothingBehind) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DEVICE_URI"_s, address(folder()));
    process.setProcessEnvironment(environment);
    process.start(program(), job());
    ASSERT_TRUE(process.waitForStarted());
    process.write(somePdf(100 * 1024)); // and more to come: the document is still being filtered
    ASSERT_TRUE(process.waitForBytesWritten());
    // Waits for the first file before cancelling; with a cancel any earlier there might be nothing
    // to clean up and the test would prove little. One file means that the options file has not
    // been added yet. qWaitFor handles events meanwhile, so the remaining input still gets
    // written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries(userFolder()).size() == 1; }, 10000)) << "writing has begun";
    // Sends SIGTERM on Unix. The backend keeps that signal blocked except while it waits for
    // input, the state it is held in here.
    process.terminate(); // what the scheduler does when the job is cancelled
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_NE(process.exitCode(), 0);
    // The partly written file has to be gone by the time the process has ended.
    EXPECT_EQ(filesUnder(folder()), QStringList());
}

// ---- Writing into a folder that its user changes meanwhile ----

// Who the writing is done for: with root, nobody (so that a folder's mode binds), else whoever runs the tests.
LocalUser writingUser() {
    if (::geteuid() == 0) {
        const passwd* entry = ::getpwuid(kNobody);
        return entry ? LocalUser{userName(kNobody), kNobody, entry->pw_gid} : LocalUser{};
    }
    return LocalUser{me(), ::geteuid(), ::getegid()};
}

// What the folder's user does to it while the job is written.
enum class Change { CloseBeforehand, CloseWhileWriting, RemovePartWhileWriting };

struct ChangeCase {
    const char* name;
    Change change;
    QString message;
    bool leftBehind; // by the user's rights: only root's take it away
};

class UserChangesTheFolder : public testing::TestWithParam<ChangeCase> {
protected:
    UserChangesTheFolder() {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        QDir().mkdir(folder());
        const QByteArray path = QFile::encodeName(folder());
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(path.constData(), m_user.uid, m_user.gid), 0);
        }
        ::chmod(path.constData(), kUserFolderMode);
    }
    QString folder() const { return m_dir.filePath(u"own"_s); }
    QStringList parts() const { return QDir(folder()).entryList({u".*.part"_s}, QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    LocalUser m_user = writingUser();
};

// A user's own job can fail through what they do to their folder, and only that job: it is
// cancelled with its reason, never the queue stopped, and nothing of it stays.
TEST_P(UserChangesTheFolder, CancelsThisJobAndLeavesNothing) {
    const ChangeCase& c = GetParam();
    if (m_user.name.isEmpty()) {
        GTEST_SKIP() << "no user nobody";
    }
    if (c.leftBehind && ::geteuid() != 0) {
        GTEST_SKIP() << "only root removes what its user cannot";
    }
    FileDescriptor own(::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(own.valid());
    int document[2];
    ASSERT_EQ(::pipe2(document, O_CLOEXEC), 0);
    FileDescriptor readEnd(document[0]);
    FileDescriptor writeEnd(document[1]);
    if (c.change == Change::CloseBeforehand) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0500), 0);
    }

    SpoolFolderWriter writer(own.get(), folder(), u"job-3"_s);
    SpoolFolderWriter::Result result;
    QList<QByteArray> leftBehind;
    std::atomic<int> identityError = -1;
    // The identity is the writing thread's own: this one stays root's, like the user changing the folder.
    std::thread writing([&] {
        UserFileIdentity identity(m_user);
        if ((identityError = identity.error()) == 0) {
            result = writer.deliver(readEnd.get(), R"({"filename":"Bericht"})");
            leftBehind = writer.leftovers();
        }
    });
    if (c.change != Change::CloseBeforehand) {
        const bool begun = test::eventually([&] { return !parts().isEmpty() || identityError > 0; });
        if (begun && identityError <= 0) {
            const QByteArray part = QFile::encodeName(QDir(folder()).filePath(parts().value(0)));
            if (c.change == Change::CloseWhileWriting) {
                EXPECT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0500), 0);
            } else {
                EXPECT_EQ(::unlink(part.constData()), 0);
            }
        }
        EXPECT_TRUE(begun);
    }
    const QByteArray pdf = somePdf(32 * 1024);
    EXPECT_EQ(::write(writeEnd.get(), pdf.constData(), static_cast<size_t>(pdf.size())), pdf.size());
    writeEnd.reset();
    writing.join();
    ASSERT_EQ(identityError, 0) << std::strerror(identityError.load());

    EXPECT_EQ(result.status, BackendStatus::Cancel) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(c.message)) << result.message.toStdString();
    EXPECT_EQ(leftBehind.isEmpty(), !c.leftBehind) << leftBehind.join(' ').toStdString();
    writer.removeLeftovers();
    EXPECT_EQ(entries(folder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(All, UserChangesTheFolder,
                         testing::Values(ChangeCase{"ClosedBeforehand", Change::CloseBeforehand,
                                                    u"no permission to write into the folder "_s, false},
                                         ChangeCase{"ClosedWhileWriting", Change::CloseWhileWriting,
                                                    u"no permission to write into the folder "_s, true},
                                         ChangeCase{"PartRemovedWhileWriting", Change::RemovePartWhileWriting,
                                                    u"a file of the job was removed from the folder "_s, false}),
                         test::CaseName());

QByteArray statusLine(const char* key) {
    QFile status(u"/proc/thread-self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed();
        }
    }
    return {};
}

TEST(UserFileIdentityTest, GivesTheUsersFileRightsWhileTheProcessStaysRootsAndGoesBack) {
    const LocalUser user = writingUser();
    if (::geteuid() != 0 || user.name.isEmpty()) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    if (!nobodyMay(dir.path(), X_OK)) {
        GTEST_SKIP() << "the user nobody cannot enter the test's folder " << dir.path().toStdString();
    }
    const QByteArray secret = QFile::encodeName(dir.filePath(u"geheim"_s));
    ::close(::open(secret.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const QByteArray own = QFile::encodeName(dir.filePath(u"own"_s));
    ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
    ASSERT_EQ(::chown(own.constData(), user.uid, user.gid), 0);
    const QByteArray groupsBefore = statusLine("Groups:");
    const QByteArray capabilitiesBefore = statusLine("CapEff:");

    // One of the user's processes, made beforehand: the identity leaves no right to make one.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t writer = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Its own copy of the writing end would keep it waiting when the test ends early.
        ::close(go[1]);
        char byte = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 ||
            ::read(go[0], &byte, 1) != 1) {
            ::_exit(2);
        }
        ::_exit(::kill(writer, 0) == -1 && errno == EPERM ? 0 : 1);
    }
    ::close(go[0]);
    FileDescriptor goEnd(go[1]);

    UserFileIdentity identity(user);
    ASSERT_EQ(identity.error(), 0);
    const QByteArray file = own + "/job.pdf";
    ASSERT_TRUE(FileDescriptor(::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)).valid());
    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, user.uid);
    EXPECT_EQ(info.st_gid, user.gid);
    EXPECT_FALSE(FileDescriptor(::open(secret.constData(), O_RDONLY | O_CLOEXEC)).valid())
        << "root's file stays closed";
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(statusLine("CapEff:"), "0000000000000000") << "no quota or reserved blocks ignored";
    EXPECT_EQ(statusLine("Groups:"), QByteArray::number(user.gid));
    uid_t real = 1, effective = 1, saved = 1;
    ASSERT_EQ(::getresuid(&real, &effective, &saved), 0);
    EXPECT_EQ(std::tuple(real, effective, saved), std::tuple(0u, 0u, 0u));
    // A process of the user may not signal the one that writes for them (0 asks only whether it may).
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user's process could signal it";

    ASSERT_EQ(identity.restore(), 0);
    EXPECT_TRUE(FileDescriptor(::open(secret.constData(), O_RDONLY | O_CLOEXEC)).valid());
    EXPECT_EQ(statusLine("CapEff:"), capabilitiesBefore);
    EXPECT_EQ(statusLine("Groups:"), groupsBefore);
}

TEST(SpoolBackendCalls, WithoutArgumentsNameTheDeviceAndOtherwiseNeedAllOfThem) {
    QTemporaryDir dir;
    // Without arguments the program describes its device and stops; the address passed along plays
    // no part, and the output names the default folder.
    BackendRun run = runBackend({}, address(dir.path()), {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              u"file quirevo-spool:/var/spool/orbelprint \"Orbel Quirevo\" \"Orbel Quirevo (spool folder)\"\n"_s);

    // Three arguments are too few for a job and give the usage with status 1, before the address
    // or the document is looked at.
    run = runBackend({u"7"_s, u"anna"_s, u"Bericht"_s}, address(dir.path()), somePdf());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"Usage:"_s)) << run.err.toStdString();

    // Now the number of arguments is right but "zwei" is not a number. The copies are checked
    // before the user is looked up, so the result does not depend on whether an account "anna"
    // exists.
    run = runBackend({u"7"_s, u"anna"_s, u"Bericht"_s, u"zwei"_s, QString()}, address(dir.path()), somePdf());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.err.contains(u"ERROR: the number of copies is not a number: zwei"_s)) << run.err.toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList());
}

} // namespace
} // namespace quirevo::spool
