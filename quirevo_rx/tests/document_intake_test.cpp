#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "intake/document_intake.h"
#include "intake/file_kind.h"
#include "intake/regular_file.h"
#include "intake/spool_options.h"
#include "intake/spool_watcher.h"
#include "joblist/joblist_bloc.h"
#include "pages/joblist/joblist_page.h"
#include "pages/joblist/joblist_upload_fab.h"
#include "pages/joblist/joblist_upload_queue.h"
#include "pages/joblist/upload_queue_model.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_creation/text_decoding.h"
#include "pdf_readers.h"
#include "platform/drop_receiver.h"
#include "platform/file_selector.h"
#include "platform/notifier.h"
#include "platform/plugin_registry.h"
#include "platform/share_receiver.h"
#include "routing_backend.h"
#include "session.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "upload/upload_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// ---- The kinds of files, the options file, text decoding, reading spooled files ----

struct KindCase {
    const char* name;
    QString file;
    FileKind kind;
};

class FileKinds : public testing::TestWithParam<KindCase> {};

// The detected type is printed on failure, since the kind is judged from it.
TEST_P(FileKinds, FollowTheExtensionTable) {
    EXPECT_EQ(fileKindOf(GetParam().file), GetParam().kind) << mimeTypeForFileName(GetParam().file).toStdString();
}

// The extension counts in either case. Only a dot in the file name itself makes an extension:
// /home/a.b/README has one in its folder and stays unsupported.
INSTANTIATE_TEST_SUITE_P(
    All, FileKinds,
    testing::Values(KindCase{"Pdf", u"brief.pdf"_s, FileKind::Pdf}, KindCase{"UpperCase", u"SCAN.PDF"_s, FileKind::Pdf},
                    KindCase{"PostScript", u"plakat.ps"_s, FileKind::PostScript},
                    KindCase{"IllustratorIsPostScript", u"logo.ai"_s, FileKind::PostScript},
                    KindCase{"Png", u"bild.png"_s, FileKind::Image}, KindCase{"Jpeg", u"foto.jpg"_s, FileKind::Image},
                    KindCase{"Tiff", u"fax.tiff"_s, FileKind::Image}, KindCase{"Text", u"notes.txt"_s, FileKind::Text},
                    KindCase{"Csv", u"data.csv"_s, FileKind::Text},
                    KindCase{"Zip", u"archive.zip"_s, FileKind::Unsupported},
                    KindCase{"NoExtension", u"README"_s, FileKind::Unsupported},
                    KindCase{"UnknownExtension", u"data.quirevo"_s, FileKind::Unsupported},
                    KindCase{"DotInAFolderOnly", u"/home/a.b/README"_s, FileKind::Unsupported}),
    test::CaseName());

// A file of the tests' data by its resource path: "intake/…" of these tests, "text/…" of the logic's.
QByteArray fixture(const QString& path) {
    QFile file(u":/"_s + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

struct ContentKindCase {
    const char* name;
    QString fixture;
    FileKind kind;
    QString named{}; // the name it is taken under, when not the fixture's own
};

class FileKindsByContent : public testing::TestWithParam<ContentKindCase> {};

TEST_P(FileKindsByContent, DecideWhereTheExtensionTellsNothing) {
    const ContentKindCase& row = GetParam();
    const QString name = row.named.isEmpty() ? row.fixture.section(u'/', -1) : row.named;
    EXPECT_EQ(fileKindOf(name, fixture(row.fixture)), row.kind);
}

INSTANTIATE_TEST_SUITE_P(
    All, FileKindsByContent,
    testing::Values(
        ContentKindCase{"PdfWithoutExtension", u"intake/Brief ohne Endung"_s, FileKind::Pdf},
        ContentKindCase{"PostScript", u"intake/plakat"_s, FileKind::PostScript},
        ContentKindCase{"PostScriptOfAWindowsDriver", u"intake/windows-druck"_s, FileKind::PostScript},
        ContentKindCase{"Png", u"intake/scan"_s, FileKind::Image},
        ContentKindCase{"Jpeg", u"intake/foto"_s, FileKind::Image},
        ContentKindCase{"Tiff", u"intake/fax"_s, FileKind::Image},
        ContentKindCase{"Gif", u"intake/animation"_s, FileKind::Image},
        ContentKindCase{"Bmp", u"intake/bild"_s, FileKind::Image},
        ContentKindCase{"WebP", u"intake/web"_s, FileKind::Image},
        ContentKindCase{"Readme", u"intake/README"_s, FileKind::Text},
        ContentKindCase{"LogFile", u"intake/app.log"_s, FileKind::Text},
        ContentKindCase{"UnknownExtensionWindowsText", u"intake/notiz.quirevo"_s, FileKind::Text},
        ContentKindCase{"Utf16TextWithItsNulBytes", u"text/notepad_utf16le.txt"_s, FileKind::Text, u"Einkaufsliste"_s},
        ContentKindCase{"TextBeginningLikeABitmap", u"intake/BMW-Bericht"_s, FileKind::Text},
        ContentKindCase{"Binary", u"intake/daten"_s, FileKind::Unsupported},
        ContentKindCase{"ControlCharacters", u"intake/steuerzeichen"_s, FileKind::Unsupported},
        ContentKindCase{"AKnownExtensionStillDecides", u"intake/Brief ohne Endung"_s, FileKind::Unsupported,
                        u"brief.zip"_s},
        ContentKindCase{"AnImageExtensionStillDecides", u"intake/README"_s, FileKind::Image, u"bild.png"_s}),
    test::CaseName());

// When damaged is true, the fields after it are not looked at. An empty optional means that the
// options file gave no such value.
struct OptionsCase {
    const char* name;
    QByteArray json;
    bool damaged;
    std::optional<QString> filename{};
    UploadOptions options{};
};

class SpoolOptionFiles : public testing::TestWithParam<OptionsCase> {};

TEST_P(SpoolOptionFiles, AreReadOrRefusedAsAWhole) {
    const auto parsed = SpoolOptions::parse(GetParam().json);
    // Ends the test when the outcome is the wrong way round, so the values below are read only
    // from a result that was expected.
    ASSERT_EQ(!parsed, GetParam().damaged);
    if (parsed) {
        EXPECT_EQ(parsed->filename, GetParam().filename);
        EXPECT_EQ(parsed->options.copies, GetParam().options.copies);
        EXPECT_EQ(parsed->options.duplex, GetParam().options.duplex);
        EXPECT_EQ(parsed->options.color, GetParam().options.color);
        EXPECT_EQ(parsed->options.a3, GetParam().options.a3);
    }
}

// An unknown key such as x is ignored and null counts as missing, but one value of the wrong type
// refuses the whole file. The length 17 is 12 bytes of JSON, the nul and 4 bytes of junk; without
// it the array would end at the nul and the text would look valid.
INSTANTIATE_TEST_SUITE_P(
    All, SpoolOptionFiles,
    testing::Values(OptionsCase{"Full", R"({"filename":"Bericht","copies":2,"duplex":1,"color":true,"a3":false,"x":1})",
                                false, u"Bericht"_s,
                                UploadOptions{.a3 = false, .color = true, .copies = 2, .duplex = 1}},
                    OptionsCase{"MissingAndNullAreNotSent", R"({"copies":3,"color":null})", false, std::nullopt,
                                UploadOptions{.copies = 3}},
                    OptionsCase{"NotJson", "{copies: 2", true}, OptionsCase{"NotAnObject", "[1,2]", true},
                    OptionsCase{"JunkAfterANulByte",
                                QByteArray(R"({"copies":2})"
                                           "\0junk",
                                           17),
                                true},
                    OptionsCase{"CopiesAsText", R"({"copies":"2"})", true},
                    OptionsCase{"ColourAsNumber", R"({"color":1})", true},
                    OptionsCase{"CopiesBeyondInt", R"({"copies":99999999999})", true},
                    OptionsCase{"FractionalDuplex", R"({"duplex":1.5})", true}, OptionsCase{"Empty", "", true}),
    test::CaseName());

TEST(SpoolOptionDefaults, NameTheDocumentByTheTimeAndPrintPlainly) {
    // Single-digit parts show the padding: 9:05:07 and 42 ms become 09:05:07.042. The options are
    // all set here, unlike those missing from an options file, so they are sent with the upload.
    const auto defaults = SpoolOptions::defaults(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 42)));
    EXPECT_EQ(defaults.filename, u"document_2026-12-15T09:05:07.042"_s);
    EXPECT_EQ(defaults.options.color, false);
    EXPECT_EQ(defaults.options.a3, false);
    EXPECT_EQ(defaults.options.duplex, 0);
    EXPECT_EQ(defaults.options.copies, 1);
}

TEST(DecodeText, ReadsUtf8AndFallsBackToWindows1252) {
    EXPECT_EQ(decodeTextFile(u"Grüße aus Köln"_s.toUtf8()), u"Grüße aus Köln"_s);
    EXPECT_EQ(decodeTextFile(u"Grüße aus Köln"_s.toLatin1()), u"Grüße aus Köln"_s) << "not garbage";
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBFohne BOM"), u"ohne BOM"_s);
}

TEST(ReadRegularFile, TakesOnlyRegularFilesWithinTheLimit) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.pdf"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("%PDF-1.4");
    out.close();
    // On Unix this makes a symbolic link, which must be refused although its target is a fine
    // regular file.
    ASSERT_TRUE(QFile::link(file, dir.filePath(u"link.pdf"_s)));
    EXPECT_EQ(readRegularFile(file, 100), QByteArray("%PDF-1.4"));
    // The file has 8 bytes. Over the limit there is no result at all, not the first 7 bytes.
    EXPECT_EQ(readRegularFile(file, 7), std::nullopt) << "too large";
    EXPECT_EQ(readRegularFile(dir.filePath(u"link.pdf"_s), 100), std::nullopt) << "a link is not followed";
    EXPECT_EQ(readRegularFile(dir.path(), 100), std::nullopt) << "a folder";
    EXPECT_EQ(readRegularFile(dir.filePath(u"gone.pdf"_s), 100), std::nullopt);
    EXPECT_EQ(readRegularFile(file, qint64(1) << 40), QByteArray("%PDF-1.4")) << "a limit is no allocation";
}

// Shows that an open file is recognised by its identity. Both files have the same content and
// size, so neither could tell them apart.
TEST(RegularFileTest, KnowsWhetherItsNameStillNamesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.pdf"_s);
    for (const QString& name : {path, dir.filePath(u"b.pdf"_s)}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4");
    }
    std::optional<RegularFile> opened = RegularFile::open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), 8);
    EXPECT_TRUE(opened->isStillAt(path));
    // Renaming puts the second file under the first name in one step. The descriptor opened before
    // still refers to the old file, so it can be read although no name leads to it any more.
    ASSERT_TRUE(
        ::rename(QFile::encodeName(dir.filePath(u"b.pdf"_s)).constData(), QFile::encodeName(path).constData()) == 0);
    EXPECT_FALSE(opened->isStillAt(path)) << "another file under the same name";
    EXPECT_EQ(opened->readAll(100), QByteArray("%PDF-1.4")) << "the opened one is still read";
}

// ---- The home screen taking documents in ----

class FakeFileSelector final : public FileSelector {
public:
    // A coroutine outlives the call that started it, so the arguments are taken by value. It
    // completes with whatever the test put into chosen.
    QCoro::Task<QStringList> openFiles(QString title, QStringList filters) override {
        lastTitle = title;
        lastFilters = filters;
        co_return chosen;
    }
    QStringList chosen;
    QString lastTitle;
    QStringList lastFilters;
};

class FakeDropReceiver final : public DropReceiver {
public:
    // Delivers a drop by emitting the signal the real receiver would, so everything behind the
    // signal is the app's own code.
    void drop(const QStringList& paths) { emit filesDropped(paths); }
};

class FakeShareReceiver final : public ShareReceiver {
public:
    // Nothing is held back in this fake: the tests emit shared texts and files at the moment they
    // want them.
    void deliverPending() override {}
    void shareText(const QString& text) { emit textShared(text); }
    void shareFiles(const QStringList& paths) { emit filesShared(paths); }
};

// Joins title and body so that one string shows the complete notification.
class FakeNotifier final : public Notifier {
public:
    void notify(const QString& title, const QString& body) override { shown.append(title + u": "_s + body); }
    QStringList shown;
};

// One upload request as it arrived: the logged line with path and query, and the bytes sent.
struct Upload {
    QString call;
    QByteArray body;
};

// A plain single-coloured image. Its size is the feature by which a test can recognise it in a
// PDF.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// Fixture for the whole intake: fakes for each way in, a backend that records uploads, and a log
// of the messages shown.
class DocumentIntakeTest : public test::SessionScreenTest {
protected:
    // The fakes go into the registry before a session starts, and a raw pointer to each is kept
    // before ownership moves on.
    DocumentIntakeTest() {
        backend.on(u"GET"_s, u"/jobs"_s, 200, "[]");
        backend.on(u"GET"_s, u"/user"_s, 200, R"({"name":"demo","credit":1250})");
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        acceptUploads();
        auto selector = std::make_unique<FakeFileSelector>();
        files = selector.get();
        plugins.add(u"file_selector"_s, std::move(selector));
        auto dropReceiver = std::make_unique<FakeDropReceiver>();
        drops = dropReceiver.get();
        plugins.add(u"drop"_s, std::move(dropReceiver));
        auto shareReceiver = std::make_unique<FakeShareReceiver>();
        shares = shareReceiver.get();
        plugins.add(u"share"_s, std::move(shareReceiver));
        auto fakeNotifier = std::make_unique<FakeNotifier>();
        notifier = fakeNotifier.get();
        plugins.add(u"notifications"_s, std::move(fakeNotifier));
        settings.spoolDir = QString(); // no spool folder unless a test asks for one
    }
    // Ends the session while the folder, the upload log and the other members still exist. They
    // are destroyed only after this body.
    ~DocumentIntakeTest() override { close(); }

    // Refused uploads are recorded as well, so uploads.size() counts attempts and not successes.
    // With 202 the answer is a JSON string with a running id, "uid-1" for the first attempt.
    void acceptUploads(int status = 202) {
        backend.on(u"POST"_s, u"/jobs/queue"_s, [this, status](const ApiRequest& request) {
            // The backend has logged the request by the time the handler runs, so the last call is
            // the one being answered.
            uploads.append(Upload{backend.calls().last(), request.body()});
            return ApiResponse(status, status == 202 ? QByteArray("\"uid-" + QByteArray::number(uploads.size()) + '"')
                                                     : QByteArray("{}"));
        });
    }

    void open(TargetPlatform platform = TargetPlatform::Linux) {
        startSession(platform, false, false);
        page = push(new JoblistPage(scope, units()));
    }
    // Forgets the page before the session goes, so that the fixture keeps no pointer into a closed
    // session.
    void close() {
        page = nullptr;
        closeSession();
    }

    // The file is closed when this function returns, so the bytes are on disk before a caller
    // hands the path on.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The format is passed explicitly and does not depend on the extension in the name.
    QString writeImage(const QString& name, const QImage& image, const char* format) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Waits until `count` uploads arrived and every unit involved is idle again.
    bool waitForUploads(qsizetype count) {
        // Accepts more uploads than asked for, so a test that needs an exact number compares the
        // size afterwards. Both units must be idle, because a file may still be in conversion when
        // the count is reached.
        return QTest::qWaitFor(
            [&] {
                return uploads.size() >= count && session->units().upload.isIdle() &&
                       session->units().pdfCreation.isIdle();
            },
            20000);
    }
    bool settledAll() {
        // Handles queued events first; otherwise both units could look idle just because their
        // work has not been started yet.
        test::drainEvents();
        return QTest::qWaitFor(
            [&] { return session->units().upload.isIdle() && session->units().pdfCreation.isIdle(); }, 20000);
    }

    QTemporaryDir dir;
    QList<Upload> uploads;
    FakeFileSelector* files = nullptr;
    FakeDropReceiver* drops = nullptr;
    FakeShareReceiver* shares = nullptr;
    FakeNotifier* notifier = nullptr;
    test::SnackBarLog messages{window};
    JoblistPage* page = nullptr;
};

TEST_F(DocumentIntakeTest, PdfAndPhotoChosenTogetherAreEachUploadedOnceUnderTheirOwnNames) {
    // Set before the click, since the faked dialog answers with this list as soon as it is opened.
    files->chosen = {write(u"brief.pdf"_s, "%PDF-1.4 brief"), writeImage(u"foto.jpg"_s, photo(400, 300), "JPEG")};
    open();
    QTest::mouseClick(page->uploadFab(), Qt::LeftButton);
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(files->lastFilters, QStringList{u"zip-archive (*.pdf *.png *.jpg *.jpeg *.tiff *.ai *.txt)"_s});
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=brief.pdf"_s);
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 brief")) << "a PDF goes as it is";
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=foto.jpg"_s);
    EXPECT_TRUE(uploads[1].body.startsWith("%PDF")) << "the photo goes as a PDF";
    // Looks inside the PDF made from the photo: one picture gives one page.
    EXPECT_EQ(test::PdfDocument(uploads[1].body).pageCount(), 1);
    EXPECT_EQ(messages.texts(), QStringList{u"2 Dateien hinzugefügt"_s});
}

TEST_F(DocumentIntakeTest, TextsAreSetProportionalAndOtherTextKindsMonospaced) {
    open();
    drops->drop({write(u"notes.txt"_s, "Liebe Grüße"), write(u"data.csv"_s, "a,b\r\n1,2")});
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=notes.txt"_s);
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=data.csv"_s);
    const QString proportional = test::PdfDocument(uploads[0].body).fonts();
    const QString monospaced = test::PdfDocument(uploads[1].body).fonts();
    EXPECT_TRUE(proportional.contains(u"DejaVuSans"_s) && !proportional.contains(u"Mono"_s))
        << proportional.toStdString();
    EXPECT_TRUE(monospaced.contains(u"NotoSansMono"_s)) << monospaced.toStdString();
}

TEST_F(DocumentIntakeTest, UnsupportedFilesAreRefusedByNameAndTheRestStillGoes) {
    open();
    drops->drop({write(u"archive.zip"_s, "PK\x03\x04"), write(u"brief.pdf"_s, "%PDF-1.4")});
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=brief.pdf"_s);
    ASSERT_FALSE(messages.entries().isEmpty());
    EXPECT_EQ(messages.entries()[0].text,
              u"Nicht unterstütztes Dateiformat in archive.zip. Es werden nur PDF Dokumente, "
              u"Bilder und einfacher Text unterstützt."_s);
    EXPECT_EQ(messages.entries()[0].duration, 3s);
    EXPECT_EQ(messages.texts().last(),
              u"1 von 2 Dateien hinzugefügt. Nicht hinzugefügt: archive.zip (Dateiformat nicht unterstützt)"_s);
}

TEST_F(DocumentIntakeTest, TextFilesPrintAsWrittenInAnyEncodingAndBinaryOnesAreRefused) {
    open();
    drops->drop({write(u"liste.txt"_s, fixture(u"text/notepad_utf16le.txt"_s)),
                 write(u"brief.txt"_s, fixture(u"text/windows1252_german.txt"_s)),
                 write(u"kaputt.txt"_s, fixture(u"text/binary.gz"_s))});
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=liste.txt"_s);
    const QString list = test::PdfDocument(uploads[0].body).text();
    EXPECT_TRUE(list.contains(u"Äpfel, Öl, Müsli"_s)) << list.toStdString();
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=brief.txt"_s);
    const QString letter = test::PdfDocument(uploads[1].body).text().simplified();
    EXPECT_TRUE(letter.contains(u"bitte „Anführungszeichen“ und ‚halbe‘ beachten – das kostet 5 €"_s))
        << letter.toStdString();
    EXPECT_TRUE(messages.texts().contains(u"Nicht unterstütztes Dateiformat in kaputt.txt. Es werden nur PDF "
                                          u"Dokumente, Bilder und einfacher Text unterstützt."_s))
        << messages.texts().join(u" | ").toStdString();
}

TEST_F(DocumentIntakeTest, FilesWithoutAKnownExtensionAreTakenByTheirContent) {
    open();
    drops->drop({write(u"Brief ohne Endung"_s, fixture(u"intake/Brief ohne Endung"_s)),
                 write(u"README"_s, fixture(u"intake/README"_s)), write(u"app.log"_s, fixture(u"intake/app.log"_s)),
                 write(u"daten"_s, fixture(u"intake/daten"_s))});
    ASSERT_TRUE(waitForUploads(3));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=Brief ohne Endung"_s);
    EXPECT_EQ(uploads[0].body, fixture(u"intake/Brief ohne Endung"_s)) << "a PDF goes as it is";
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=README"_s);
    const test::PdfDocument readme(uploads[1].body);
    EXPECT_TRUE(readme.text().contains(u"Grüße aus der Copy-Ecke"_s)) << readme.text().toStdString();
    EXPECT_TRUE(readme.fonts().contains(u"Mono"_s)) << "not a .txt: monospaced";
    EXPECT_EQ(uploads[2].call, u"POST /jobs/queue?filename=app.log"_s);
    EXPECT_TRUE(test::PdfDocument(uploads[2].body).text().contains(u"Papier fast leer"_s));
    EXPECT_EQ(messages.texts().last(),
              u"3 von 4 Dateien hinzugefügt. Nicht hinzugefügt: daten (Dateiformat nicht unterstützt)"_s);
    EXPECT_TRUE(messages.texts().contains(u"Nicht unterstütztes Dateiformat in daten. Es werden nur PDF "
                                          u"Dokumente, Bilder und einfacher Text unterstützt."_s));
}

TEST_F(DocumentIntakeTest, SharedFilesWithoutAKnownExtensionAreTakenByTheirContent) {
    open(TargetPlatform::Android);
    shares->shareFiles({write(u"Brief ohne Endung"_s, fixture(u"intake/Brief ohne Endung"_s)),
                        write(u"README"_s, fixture(u"intake/README"_s)), write(u"scan"_s, fixture(u"intake/scan"_s))});
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 2) << "a shared text is skipped, whatever its name";
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=Brief ohne Endung"_s);
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=scan"_s);
    EXPECT_TRUE(test::PdfDocument(uploads[1].body).imageList().contains(u"16"_s)) << "the picture as a PDF";
}

// A conversion that fails in the middle of a batch must not shift the names of those after it.
TEST_F(DocumentIntakeTest, AFailedConversionIsNamedAndTheOthersKeepTheirNames) {
    open();
    // The second file starts much like a PNG but cannot be decoded. It passes the check of the
    // extension and fails only in the conversion, between two files that succeed.
    drops->drop({write(u"eins.txt"_s, "Eins"), write(u"kaputt.png"_s, "\x89PNG not really"), write(u"drei.png"_s, [] {
                     QByteArray png;
                     QBuffer buffer(&png);
                     buffer.open(QIODevice::WriteOnly);
                     photo(30, 20).save(&buffer, "PNG");
                     return png;
                 }())});
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=eins.txt"_s);
    EXPECT_TRUE(test::PdfDocument(uploads[0].body).text().contains(u"Eins"_s));
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=drei.png"_s);
    // drei.png is 30 pixels wide, so finding 30 in the image list shows that this name was sent
    // with its own picture.
    EXPECT_TRUE(test::PdfDocument(uploads[1].body).imageList().contains(u"30"_s));
    EXPECT_TRUE(messages.texts().contains(u"Aus kaputt.png konnte kein PDF erstellt werden."_s))
        << messages.texts().join(u" | ").toStdString();
}

// The file on disk really has %20 in its name and must still be found under it. Only the name sent
// to the service gets the blank.
TEST_F(DocumentIntakeTest, DroppedNamesOnLinuxHaveBlanksForPercentTwenty) {
    open();
    drops->drop({write(u"mein%20brief.pdf"_s, "%PDF-1.4")});
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=mein brief.pdf"_s);
}

// The service takes the document off its queue and makes it a job in one step, but the last poll
// asks for the jobs first: the emptied queue must ask for them once more.
TEST_F(DocumentIntakeTest, AJobMadeAsTheQueueEmptiesIsShownWithoutAnotherPoll) {
    // Set when the queue is asked after an upload and read when the jobs are asked. A poll that
    // asks for the jobs first still gets an empty list, so the job can show only through one more
    // request.
    bool madeJob = false;
    backend.on(u"GET"_s, u"/jobs/queue"_s, [&](const ApiRequest&) {
        madeJob = !uploads.isEmpty();
        return ApiResponse(200, "[]");
    });
    backend.on(u"GET"_s, u"/jobs"_s, [&](const ApiRequest&) {
        return ApiResponse(200, madeJob ? R"([{"id":7,"timestamp":1700000000,"info":{"filename":"brief.pdf",)"
                                          R"("pagecount":1},"options":{}}])"
                                        : "[]");
    });
    open();
    drops->drop({write(u"brief.pdf"_s, "%PDF-1.4 brief")});
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(settledAll());
    clock.advance(1s); // the poll: jobs first, then the emptied queue
    EXPECT_TRUE(test::eventually([&] {
        // The state may have no value before the first load, so that is checked before the size.
        const auto jobs = session->units().joblist.state()->value;
        return jobs && jobs->size() == 1;
    })) << backend.calls().join(u", ").toStdString();
}

// "Open with" and a later start hand files over before the login, and again while a list shows.
TEST_F(DocumentIntakeTest, OpenedFilesWaitForTheListAndGoOnce) {
    // Three moments are covered: before the first login, while the list is showing and after the
    // session was closed. In the first and third, the file has to wait for the next list.
    drops->open({write(u"vorher.pdf"_s, "%PDF-1.4 vorher")});
    open();
    ASSERT_TRUE(waitForUploads(1));
    drops->open({write(u"danach.pdf"_s, "%PDF-1.4 danach")});
    ASSERT_TRUE(waitForUploads(2));
    close();
    drops->open({write(u"abgemeldet.pdf"_s, "%PDF-1.4 abgemeldet")});
    open();
    ASSERT_TRUE(waitForUploads(3));
    ASSERT_TRUE(settledAll());
    QStringList calls;
    for (const Upload& upload : uploads) {
        calls.append(upload.call);
    }
    // Comparing the whole list shows that no waiting file is handed over again when a second list
    // opens.
    EXPECT_EQ(calls, (QStringList{u"POST /jobs/queue?filename=vorher.pdf"_s, u"POST /jobs/queue?filename=danach.pdf"_s,
                                  u"POST /jobs/queue?filename=abgemeldet.pdf"_s}));
}

// After a remembered login the shell builds the job list anew (the stored theme and language
// arrive): the files opened with the program are on their way by then, and none is lost or doubled.
TEST_F(DocumentIntakeTest, OpenedFilesAllArriveOnceWhileTheListIsBuiltAnew) {
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths.append(write(u"brief%1.pdf"_s.arg(i), "%PDF-1.4 brief " + QByteArray::number(i)));
    }
    paths.append(write(u"notiz.txt"_s, "Bitte zweimal drucken"));
    paths.append(writeImage(u"foto.png"_s, photo(300, 200), "PNG"));
    drops->open(paths);
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    open();
    // Some on the wire, some still being read or converted.
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /jobs/queue?filename=brief1.pdf"_s) == 1; }));
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
        auto* again = new Navigator;
        page = new JoblistPage(scope, units());
        again->push(page);
        window.setCentralWidget(again); // the list before goes with its navigator
        navigator = again;
        test::drainEvents();
    }
    backend.release();
    ASSERT_TRUE(waitForUploads(7));
    ASSERT_TRUE(settledAll());
    QStringList calls;
    for (const Upload& upload : uploads) {
        calls.append(upload.call);
    }
    calls.sort();
    EXPECT_EQ(calls, (QStringList{u"POST /jobs/queue?filename=brief1.pdf"_s, u"POST /jobs/queue?filename=brief2.pdf"_s,
                                  u"POST /jobs/queue?filename=brief3.pdf"_s, u"POST /jobs/queue?filename=brief4.pdf"_s,
                                  u"POST /jobs/queue?filename=brief5.pdf"_s, u"POST /jobs/queue?filename=foto.png"_s,
                                  u"POST /jobs/queue?filename=notiz.txt"_s}));
    EXPECT_TRUE(messages.texts().contains(u"7 Dateien hinzugefügt"_s)) << messages.texts().join(u" | ").toStdString();
}

// The next login drops what the uploads unit still had on its way for the one before: the
// document is named, not left waiting for an answer that never comes.
TEST_F(DocumentIntakeTest, AnUploadOnItsWayWhenAnotherLoginBeginsIsNamed) {
    open();
    backend.hold(u"POST"_s, u"/jobs/queue"_s);
    drops->drop({write(u"unterwegs.pdf"_s, "%PDF-1.4 unterwegs")});
    ASSERT_TRUE(test::eventually([&] { return uploads.size() == 1; }));
    session->authBloc().onTokenLogin(u"bmV1ZXI="_s);
    EXPECT_TRUE(test::eventually([&] {
        return messages.texts().contains(u"Die Anmeldung wurde beendet, bevor unterwegs.pdf hochgeladen war."_s);
    })) << messages.texts().join(u" | ").toStdString();
    backend.release();
    ASSERT_TRUE(settledAll());
}

TEST_F(DocumentIntakeTest, AFileGoneBeforeItIsReadIsNamedInAMessage) {
    open();
    // The path was never written, so the file is missing by the time it is read. The user gets its
    // name and no request is made.
    drops->drop({dir.filePath(u"weg.pdf"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 5000));
    EXPECT_EQ(messages.texts().first(), u"Die Datei weg.pdf konnte nicht gelesen werden."_s);
    EXPECT_TRUE(uploads.isEmpty());
}

TEST_F(DocumentIntakeTest, EmptyFilesAreNamedAndNeverSent) {
    open();
    drops->drop({write(u"leer.pdf"_s, {}), write(u"leer.png"_s, {}), write(u"voll.txt"_s, "Inhalt")});
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=voll.txt"_s);
    EXPECT_TRUE(messages.texts().contains(u"Die Datei leer.pdf ist leer."_s));
    EXPECT_TRUE(messages.texts().contains(u"Die Datei leer.png ist leer."_s));
    EXPECT_EQ(messages.texts().last(),
              u"1 von 3 Dateien hinzugefügt. Nicht hinzugefügt: leer.pdf (leer), leer.png (leer)"_s);
}

// The summary of a batch gives each file that was not added with why, as its own message did.
TEST_F(DocumentIntakeTest, TheSummaryNamesWhyEachFileWasNotAdded) {
    settings.uploadLimit = 1024 * 1024;
    backend.on(u"POST"_s, u"/jobs/queue"_s, [this](const ApiRequest& request) {
        uploads.append(Upload{backend.calls().last(), request.body()});
        const bool broken = backend.calls().last().endsWith(u"kaputt.pdf"_s);
        return broken ? ApiResponse(400, "{}") : ApiResponse(202, "\"uid\"");
    });
    open();
    drops->drop({write(u"archive.zip"_s, "PK\x03\x04"), write(u"brief.pdf"_s, "%PDF-1.4 brief"),
                 write(u"leer.pdf"_s, {}), dir.filePath(u"weg.pdf"_s),
                 write(u"gross.pdf"_s, QByteArray(1024 * 1024 + 1, 'x')), write(u"kaputt.pdf"_s, "%PDF-1.4 kaputt"),
                 write(u"kaputt.png"_s, "\x89PNG not really"), write(u"notiz.txt"_s, "Notiz")});
    ASSERT_TRUE(waitForUploads(3));
    ASSERT_TRUE(settledAll());
    ASSERT_TRUE(test::eventually([&] { return messages.texts().last().startsWith(u"2 von 8"_s); }))
        << messages.texts().join(u" | ").toStdString();
    const QString summary = messages.texts().last();
    const QString prefix = u"2 von 8 Dateien hinzugefügt. Nicht hinzugefügt: "_s;
    ASSERT_TRUE(summary.startsWith(prefix)) << summary.toStdString();
    // Uploads and conversions end in their own time: the order of the last two is open.
    QStringList named = summary.mid(prefix.size()).split(u", "_s);
    named.sort();
    EXPECT_EQ(named, (QStringList{u"archive.zip (Dateiformat nicht unterstützt)"_s, u"gross.pdf (größer als 1 MiB)"_s,
                                  u"kaputt.pdf (Datei defekt (400))"_s, u"kaputt.png (kein PDF erstellt)"_s,
                                  u"leer.pdf (leer)"_s, u"weg.pdf (nicht lesbar)"_s}));
}

TEST_F(DocumentIntakeTest, SharedFilesOnPhones) {
    open(TargetPlatform::Android);
    // Phones may hand over files under generated numbers, so 12345.pdf is sent without a filename.
    // The text file is left out here although dropping one on the desktop works, which makes two
    // uploads of three files.
    shares->shareFiles(
        {write(u"12345.pdf"_s, "%PDF-1.4 a"), write(u"notiz.txt"_s, "Text"), write(u"brief.pdf"_s, "%PDF-1.4 b")});
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 2) << "a shared text file is skipped";
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue"_s) << "an all-digit name is no name";
    EXPECT_EQ(uploads[1].call, u"POST /jobs/queue?filename=brief.pdf"_s);

    // Shared text has no file name, so one is made from the time. The expected date is fixed
    // because the clock is faked.
    shares->shareText(u"Hallo vom Telefon"_s);
    ASSERT_TRUE(waitForUploads(3));
    EXPECT_TRUE(uploads[2].call.startsWith(u"POST /jobs/queue?filename=text_2026-01-15T"_s))
        << uploads[2].call.toStdString();
    EXPECT_TRUE(uploads[2].call.endsWith(u".txt"_s));
    EXPECT_TRUE(test::PdfDocument(uploads[2].body).text().contains(u"Hallo vom Telefon"_s));
}

TEST_F(DocumentIntakeTest, FilesTooLargeOrWithoutAnEndAreRefusedAndTheNextStillGoesThrough) {
    settings.uploadLimit = 1024 * 1024;
    const QString large = write(u"gross.pdf"_s, QByteArray(1024 * 1024 + 1, 'x'));
    const QString pipe = dir.filePath(u"rohr.pdf"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    open();
    drops->drop({large, pipe});
    drops->drop({write(u"brief.pdf"_s, "%PDF-1.4 brief")});
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 brief"));
    const QStringList said = messages.texts();
    EXPECT_TRUE(said.contains(u"Die Datei gross.pdf ist größer als 1 MiB und kann nicht hochgeladen werden."_s))
        << said.join(u" | "_s).toStdString();
    EXPECT_TRUE(said.contains(u"Die Datei rohr.pdf konnte nicht gelesen werden."_s))
        << said.join(u" | "_s).toStdString();
}

// Maps a refusal status to what the user reads. The status itself is added by the test, as in "...
// (415)".
struct UploadErrorCase {
    const char* name;
    int status;
    QString message; // empty: none
};

class UploadErrors : public DocumentIntakeTest, public testing::WithParamInterface<UploadErrorCase> {};

TEST_P(UploadErrors, AreAnsweredByStatusAndTheQueueIsFetchedASecondLater) {
    acceptUploads(GetParam().status);
    open();
    drops->drop({write(u"brief.pdf"_s, "%PDF-1.4")});
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(settledAll());
    const QStringList expected =
        GetParam().message.isEmpty()
            ? QStringList{}
            : QStringList{GetParam().message + u" ("_s + QString::number(GetParam().status) + u")"_s};
    EXPECT_EQ(messages.texts(), expected);
    // Counted once everything is idle, so the next fetch can only come from the timer. At 999 ms
    // it must still be missing, and at 1000 ms it is due.
    const qsizetype fetches = backend.count(u"GET /jobs/queue"_s);
    clock.advance(999ms);
    EXPECT_EQ(backend.count(u"GET /jobs/queue"_s), fetches);
    clock.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend.count(u"GET /jobs/queue"_s) == fetches + 1; }, 2000));
}

// 502 stays silent, while 418 has no text of its own and shows that an unlisted status gets the
// general message.
INSTANTIATE_TEST_SUITE_P(
    Statuses, UploadErrors,
    testing::Values(
        UploadErrorCase{"Defect", 400,
                        u"Die hochgeladene Datei ist defekt. Überprüfe deine Datei und versuche es noch ein Mal."_s},
        UploadErrorCase{"Format", 415, u"Das Format der hochgeladenen Datei wird nicht unterstützt."_s},
        UploadErrorCase{"BadGateway", 502, QString()},
        UploadErrorCase{"Teapot", 418, u"Beim Hochladen ist ein unbekannter Fehler aufgetreten."_s}),
    test::CaseName());

TEST_F(DocumentIntakeTest, QueueShowsFilesBeingConvertedAndUploadsNewestFirst) {
    open();
    auto& queue = *page->uploadQueue();
    EXPECT_FALSE(queue.isVisible()) << "nothing on its way";
    // A model on its own, without the page, so the rows can be checked in states the backend would
    // pass through quickly.
    UploadQueueModel model;
    // Files in conversion come first, then the uploads in reverse: a and b go in, b and a come
    // out. The flag marks an upload still being sent; without it the document is already being
    // processed by the service.
    model.setRows({u"foto.jpg"_s},
                  {DispatcherTask{u"a.pdf"_s, u"u1"_s, false, 1}, DispatcherTask{u"b.pdf"_s, {}, true, 2}});
    ASSERT_EQ(model.rowCount(), 3);
    const auto row = [&](int i) -> QString {
        return model.index(i).data().toString() + u" "_s +
               model.index(i).data(UploadQueueModel::SubtitleRole).toString();
    };
    EXPECT_EQ(row(0), u"foto.jpg Am Umwandeln..."_s);
    EXPECT_EQ(row(1), u"b.pdf Am Hochladen..."_s);
    EXPECT_EQ(row(2), u"a.pdf Am Verarbeiten..."_s);

    // The service lists oldest first, so y.pdf, the second entry, must be the top row. The tile
    // appears by itself once the refresh brings rows.
    backend.on(u"GET"_s, u"/jobs/queue"_s, 200, R"([{"filename":"x.pdf","uid":"1"},{"filename":"y.pdf","uid":"2"}])");
    session->units().upload.onRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.isVisible(); }, 2000));
    EXPECT_EQ(queue.subtitle(), u"2 Jobs am hochladen..."_s);
    EXPECT_EQ(queue.model().index(0).data().toString(), u"y.pdf"_s);
}

TEST_F(DocumentIntakeTest, AnUploadBeingSentShowsHowFarItIsUntilItIsSent) {
    UploadQueueModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRows({}, {DispatcherTask{u"a.pdf"_s, u"u1"_s, false, 1}, DispatcherTask{u"b.pdf"_s, {}, true, 2}});
    const QModelIndex sending = model.index(0);
    EXPECT_FALSE(sending.data(UploadQueueModel::ProgressRole).isValid()) << "no figure before the first report";

    model.setProgress(1, 10, 20); // already sent: no row of its own shows progress
    model.setProgress(7, 10, 20); // unknown upload
    EXPECT_EQ(changed.size(), 0);

    model.setProgress(2, 512 * 1024, 2 * 1024 * 1024);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), sending) << "only the row concerned is redrawn";
    EXPECT_DOUBLE_EQ(sending.data(UploadQueueModel::ProgressRole).toDouble(), 0.25);
    EXPECT_EQ(sending.data(UploadQueueModel::ProgressTextRole).toString(), u"512,0 kB von 2,0 MB"_s);
    EXPECT_EQ(sending.data(Qt::AccessibleTextRole).toString(), u"b.pdf"_s);
    EXPECT_EQ(sending.data(Qt::AccessibleDescriptionRole).toString(), u"Am Hochladen..., 512,0 kB von 2,0 MB"_s);

    model.setRows({}, {DispatcherTask{u"b.pdf"_s, {}, true, 2}, DispatcherTask{u"c.pdf"_s, {}, true, 3}});
    EXPECT_DOUBLE_EQ(model.index(1).data(UploadQueueModel::ProgressRole).toDouble(), 0.25) << "kept while sending";
    EXPECT_FALSE(model.index(0).data(UploadQueueModel::ProgressRole).isValid());
    model.setRows({}, {DispatcherTask{u"b.pdf"_s, u"u2"_s, false, 2}});
    EXPECT_FALSE(model.index(0).data(UploadQueueModel::ProgressRole).isValid()) << "sent: processing, no bar";
}

// ---- The spool folder ----

class SpoolTest : public DocumentIntakeTest {
protected:
    // Runs after the base constructor, which switched the spool folder off, so this value is the
    // one in force when open() is called.
    SpoolTest() { settings.spoolDir = spool.path(); }

    // Writes straight into the watched folder, and the file is closed on return. Options belong to
    // a document by name: b.pdf.options goes with b.pdf.
    QString spoolFile(const QString& name, const QByteArray& bytes) {
        const QString path = spool.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Lets the watcher see the folder change and the settle time pass.
    bool settleAndWaitForUploads(qsizetype count) {
        return QTest::qWaitFor(
            [&] {
                // Runs on each attempt of the wait, so the clock may move on by several settle
                // times. A test must not expect that only one has passed.
                clock.advance(SpoolWatcher::kSettleTime);
                return uploads.size() >= count && session->units().upload.isIdle();
            },
            10000);
    }

    // A folder apart from dir, so that ordinary test files do not fall into the spool.
    QTemporaryDir spool;
};

TEST_F(SpoolTest, APdfWithoutOptionsIsUploadedPlainlyAndThenDeleted) {
    const QString pdf = spoolFile(u"a.pdf"_s, "%PDF-1.4 spooled");
    // The name carries the time at which the file counts as settled, one settle time after the
    // start. This has to be worked out now, before the wait moves the clock.
    const QDateTime sent = clock.now().addMSecs(SpoolWatcher::kSettleTime.count());
    open();
    ASSERT_TRUE(page->spoolWatcher());
    ASSERT_TRUE(settleAndWaitForUploads(1));
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=document_"_s + isoLocalTime(sent) +
                                   u"&a3=false&color=false&duplex=0&copies=1"_s);
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 spooled"));
    // The file goes only after the service accepted it, and that takes a moment longer than the
    // request itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf); }, 2000));
    EXPECT_TRUE(notifier->shown.isEmpty()) << "files found at start bring no notification";
}

TEST_F(SpoolTest, ANewPdfIsUploadedWithItsOptionsAndAnnounced) {
    open();
    ASSERT_TRUE(page->spoolWatcher());
    // The options are written before the PDF, so they are already there when the document is
    // noticed.
    spoolFile(u"b.pdf.options"_s, R"({"filename":"Bericht","copies":2,"duplex":1,"color":false,"a3":false})");
    const QString pdf = spoolFile(u"b.pdf"_s, "%PDF-1.4 b");
    ASSERT_TRUE(settleAndWaitForUploads(1));
    // The options file replaces the defaults: duplex 1 and two copies, under the name given there.
    EXPECT_EQ(uploads[0].call, u"POST /jobs/queue?filename=Bericht&a3=false&color=false&duplex=1&copies=2"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf) && !QFile::exists(pdf + u".options"_s); }, 2000));
    EXPECT_EQ(notifier->shown, QStringList{u"Neuer Druckjob: \"Bericht\" wird hochgeladen"_s});
}

// Options that cannot be read are not guessed at, which could print wrongly, and not left in the
// folder without a word: the document goes aside with them, and a notice says why.
struct BadOptionsCase {
    const char* name;
    QByteArray options;
    bool unreadable;
    QString reason;
};

class SpoolBadOptions : public SpoolTest, public testing::WithParamInterface<BadOptionsCase> {};

TEST_P(SpoolBadOptions, MoveTheDocumentAsideWithTheReason) {
    const BadOptionsCase& row = GetParam();
    const QString pdf = spoolFile(u"c.pdf"_s, "%PDF-1.4 c");
    if (row.unreadable) {
        ASSERT_TRUE(QDir(spool.path()).mkdir(u"c.pdf.options"_s)); // unreadable as a file, also for root
    } else {
        spoolFile(u"c.pdf.options"_s, row.options);
    }
    open();
    for (int i = 0; i < 5; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(settledAll());
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(spool.filePath(u"abgelehnt/c.pdf"_s)));
    EXPECT_TRUE(QFile::exists(spool.filePath(u"abgelehnt/c.pdf.options"_s))) << "the options go along";
    ASSERT_EQ(notifier->shown.filter(u"Druckjob abgelehnt"_s).size(), 1);
    EXPECT_TRUE(notifier->shown.filter(u"abgelehnt"_s).last().contains(row.reason))
        << notifier->shown.join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoolBadOptions,
    testing::Values(BadOptionsCase{"Damaged", "{kaputt", false, u"Seine Druckoptionen sind beschädigt."_s},
                    BadOptionsCase{"NotAFile", {}, true, u"Seine Druckoptionen lassen sich nicht lesen."_s}),
    test::CaseName());

// A server error says nothing about the document itself, so the file stays and is sent again after
// the first retry delay.
TEST_F(SpoolTest, ARefusedUploadKeepsThePdfAndTriesAgainLater) {
    acceptUploads(500);
    const QString pdf = spoolFile(u"d.pdf"_s, "%PDF-1.4 d");
    open();
    // The refused attempt counts as an upload here. That is why the successful one further down is
    // number 2.
    ASSERT_TRUE(settleAndWaitForUploads(1));
    ASSERT_TRUE(settledAll());
    EXPECT_TRUE(QFile::exists(pdf)) << "kept after the refusal";

    acceptUploads(202);
    clock.advance(SpoolWatcher::kFirstRetry);
    ASSERT_TRUE(settleAndWaitForUploads(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf); }, 2000));
}

TEST_F(SpoolTest, AKeptPdfIsUploadedAtTheNextStart) {
    acceptUploads(500);
    const QString pdf = spoolFile(u"e.pdf"_s, "%PDF-1.4 e");
    open();
    ASSERT_TRUE(settleAndWaitForUploads(1));
    ASSERT_TRUE(settledAll());
    // Closing drops the session along with its waiting retry. The file on disk is what carries the
    // document over to the next start.
    close();
    ASSERT_TRUE(QFile::exists(pdf));

    acceptUploads(202);
    open();
    ASSERT_TRUE(settleAndWaitForUploads(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf); }, 2000));
}

// A link must not pull in a file from outside the spool, and a document must not go out half
// written.
TEST_F(SpoolTest, LinksAndGrowingFilesAreNotTakenAsTheyAre) {
    QTemporaryDir elsewhere;
    QFile secret(elsewhere.filePath(u"geheim.pdf"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("%PDF-1.4 geheim");
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), spool.filePath(u"link.pdf"_s)));
    open();
    QFile growing(spool.filePath(u"wachsend.pdf"_s));
    ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
    growing.write("%PDF-1.4 ");
    growing.flush();
    // Each round adds bytes before the settle time runs out, so the file looks different at every
    // check and the waiting starts over.
    for (int i = 0; i < 3; ++i) {
        growing.write("weiter ");
        growing.flush();
        clock.advance(SpoolWatcher::kSettleTime);
        test::drainEvents();
    }
    EXPECT_TRUE(uploads.isEmpty()) << "still growing";
    growing.close();
    ASSERT_TRUE(settleAndWaitForUploads(1));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 1) << "the link is never uploaded";
    // All three additions are in the body, so the file was read after it stopped growing.
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 weiter weiter weiter "));
    EXPECT_TRUE(QFile::exists(secret.fileName()));
}

// The watcher belongs to the session and not to the page, so replacing the page must neither stop
// an upload nor start it a second time.
TEST_F(SpoolTest, ARebuiltScreenLeavesTheUploadOnItsWayAloneAndTheFileGoesOnce) {
    const QString pdf = spoolFile(u"f.pdf"_s, "%PDF-1.4 f");
    open();
    SpoolWatcher* watcher = page->spoolWatcher();
    ASSERT_TRUE(watcher);
    // A theme change rebuilds the home screen while the document is on its way.
    bool rebuilt = false;
    // The page is replaced from inside the watcher's own signal, the hardest moment for it. The
    // flag limits this to the first upload, and using the watcher as context ends the connection
    // together with it.
    QObject::connect(watcher, &SpoolWatcher::uploadStarted, watcher, [&] {
        if (!rebuilt) {
            rebuilt = true;
            delete page;
            page = push(new JoblistPage(scope, units()));
        }
    });
    ASSERT_TRUE(settleAndWaitForUploads(1));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(page->spoolWatcher(), watcher) << "one watcher for the session";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf); }, 2000)) << "deleted after the acceptance";
    // More settle times pass after the deletion, to catch a second upload started by the new page.
    for (int i = 0; i < 5; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(uploads.size(), 1);
}

TEST_F(SpoolTest, WatchingEndsWithTheLastScreenAndResumesWithTheNext) {
    open();
    SpoolWatcher* watcher = page->spoolWatcher();
    ASSERT_TRUE(watcher);
    // Between two screens the watcher still exists but must rest. Files that arrive meanwhile stay
    // where they are.
    delete page; // logged out: no home screen
    page = nullptr;
    EXPECT_FALSE(watcher->isWatching());
    const QString pdf = spoolFile(u"g.pdf"_s, "%PDF-1.4 g");
    for (int i = 0; i < 3; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(settledAll());
    EXPECT_TRUE(uploads.isEmpty()) << "nobody logged in";
    // The new page starts the watching again, and the file written in between has to be found
    // although its arrival was not seen.
    page = push(new JoblistPage(scope, units()));
    ASSERT_TRUE(settleAndWaitForUploads(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf); }, 2000));
}

// How a refused spooled document is handled, by the refusal's status.
struct RefusalCase {
    const char* name;
    int status;
    // Moved aside means that the refusal is final for the document. With both flags false the file
    // stays in place without being sent again during the test.
    bool movedAside;
    bool triedAgain;
};

class SpoolRefusals : public SpoolTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SpoolRefusals, AreFinalForTheDocumentOrTriedAgain) {
    const RefusalCase& row = GetParam();
    // Each status is given for every attempt, so a retry is refused too; the test needs only its
    // number.
    acceptUploads(row.status);
    const QString pdf = spoolFile(u"h.pdf"_s, "%PDF-1.4 h");
    spoolFile(u"h.pdf.options"_s, R"({"filename":"Plakat"})");
    open();
    ASSERT_TRUE(settleAndWaitForUploads(1));
    ASSERT_TRUE(settledAll());
    // The subfolder for refused documents. Moving them there takes them out of the watched files
    // while the user can still find them.
    const QString refused = spool.filePath(u"abgelehnt/h.pdf"_s);
    EXPECT_EQ(QFile::exists(refused), row.movedAside);
    EXPECT_EQ(QFile::exists(refused + u".options"_s), row.movedAside) << "the options go along";
    EXPECT_EQ(QFile::exists(pdf), !row.movedAside);
    // Only the final refusals notify the user. The notification uses the name from the options,
    // "Plakat", and not h.pdf.
    EXPECT_EQ(notifier->shown.filter(u"Druckjob abgelehnt"_s).size(), row.movedAside ? 1 : 0);
    if (row.movedAside) {
        EXPECT_TRUE(notifier->shown.filter(u"abgelehnt"_s).last().contains(u"\"Plakat\""_s)) << "names the document";
    }

    // The first retry is due after this step, so either the second attempt follows or the document
    // has been given up.
    clock.advance(SpoolWatcher::kFirstRetry);
    if (row.triedAgain) {
        EXPECT_TRUE(settleAndWaitForUploads(2));
    } else {
        for (int i = 0; i < 3; ++i) {
            clock.advance(SpoolWatcher::kSettleTime);
            test::drainEvents();
        }
        ASSERT_TRUE(settledAll());
        EXPECT_EQ(uploads.size(), 1) << "not sent again";
    }
}

// 400, 413 and 415 speak about the document, so sending it again would not help. 503 is about the
// service and passes. 403 leaves the document where it is, neither moved nor repeated.
INSTANTIATE_TEST_SUITE_P(Statuses, SpoolRefusals,
                         testing::Values(RefusalCase{"Defective", 400, true, false},
                                         RefusalCase{"TooLarge", 413, true, false},
                                         RefusalCase{"UnknownFormat", 415, true, false},
                                         RefusalCase{"ServerError", 503, false, true},
                                         RefusalCase{"Forbidden", 403, false, false}),
                         test::CaseName());

// The size alone decides: 32 bytes against a limit of 8. No request is made, and the file ends in
// the same folder as those the service refuses.
TEST_F(SpoolTest, ADocumentOverTheUploadLimitIsMovedAsideUnread) {
    settings.uploadLimit = 8;
    spoolFile(u"i.pdf"_s, "%PDF-1.4 larger than eight bytes");
    open();
    for (int i = 0; i < 3; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(test::eventually([&] { return QFile::exists(spool.filePath(u"abgelehnt/i.pdf"_s)); }));
    ASSERT_TRUE(settledAll());
    EXPECT_TRUE(uploads.isEmpty());
}

// The rule for owners is checked directly first, since the checks on real files need the right to
// give files away.
TEST_F(SpoolTest, OnlyFilesOfTheUserAreTaken) {
    EXPECT_TRUE(SpoolWatcher::isTrustedOwner(::geteuid()));
    if (const passwd* printer = ::getpwnam("lp")) {
        EXPECT_FALSE(SpoolWatcher::isTrustedOwner(printer->pw_uid)) << "the printer writes as the user";
    }
    constexpr uid_t stranger = 54321;
    EXPECT_FALSE(SpoolWatcher::isTrustedOwner(stranger));
    // Without root the part below cannot be set up. The checks above have already run and still
    // count.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "handing a file to another user needs root";
    }
    const QString pdf = spoolFile(u"fremd.pdf"_s, "%PDF-1.4 fremd");
    // The number needs no account behind it; chown takes any id.
    ASSERT_EQ(::chown(QFile::encodeName(pdf).constData(), stranger, stranger), 0);
    const QString own = spoolFile(u"eigen.pdf"_s, "%PDF-1.4 eigen");
    // Here the document is the user's own and only the options are foreign. That is enough to hold
    // it back, as the options decide on the name and the number of copies.
    const QString foreignOptions = spoolFile(u"eigen2.pdf.options"_s, R"({"copies":9})");
    spoolFile(u"eigen2.pdf"_s, "%PDF-1.4 eigen2");
    ASSERT_EQ(::chown(QFile::encodeName(foreignOptions).constData(), stranger, stranger), 0);
    open();
    ASSERT_TRUE(settleAndWaitForUploads(1));
    for (int i = 0; i < 3; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(uploads.size(), 1) << "another user's document or options are never uploaded";
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 eigen"));
    EXPECT_TRUE(QFile::exists(pdf));
    // Only the file owned by the user with no foreign options is sent and then deleted.
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(SpoolTest, TheUsersOwnFolderInsideIsWatchedFromWhenItAppears) {
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me);
    // A subfolder named after the logged-in account is watched as well. It does not exist at the
    // start, so the watcher has to notice it being made.
    const QString mine = spool.filePath(QString::fromLocal8Bit(me->pw_name));
    const QString other = spool.filePath(u"nicht-ich"_s);
    open();
    ASSERT_TRUE(QDir().mkdir(mine)); // the printer's first job for this user
    ASSERT_TRUE(QDir().mkdir(other));
    // Lets the watcher take notice of the new folder before the first file is written into it.
    test::drainEvents();
    {
        // The block closes the file, so its bytes are written before the settle time starts to
        // pass.
        QFile pdf(mine + u"/job-7.pdf"_s);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 gedruckt");
    }
    {
        QFile pdf(other + u"/job-8.pdf"_s);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 fremd");
    }
    ASSERT_TRUE(settleAndWaitForUploads(1));
    for (int i = 0; i < 3; ++i) {
        clock.advance(SpoolWatcher::kSettleTime);
    }
    ASSERT_TRUE(settledAll());
    // The folder under another name gets a file too, and the extra settle times above would have
    // brought it out.
    ASSERT_EQ(uploads.size(), 1) << "only this user's folder is watched";
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 gedruckt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(mine + u"/job-7.pdf"_s); }, 2000));
}

TEST_F(SpoolTest, AFolderThatCannotBeMadeStartsNoWatcher) {
    // A regular file in the place of the parent folder makes creating the spool folder fail for
    // every user, root included. The page must open all the same, just without a watcher.
    const QString blocker = write(u"datei"_s, "x");
    settings.spoolDir = blocker + u"/spool"_s;
    open();
    EXPECT_EQ(page->spoolWatcher(), nullptr);
}

} // namespace
} // namespace quirevo
