/*
 * Follows print jobs through the service, from upload and analysis to options, previews, copies
 * and deletion, and checks that users do not see each other's jobs. JobsTest gives each test a
 * service and a logged-in demo user, and the parameterised suites build on it with tables of
 * cases. An upload waits in a queue before it becomes a job, so the tests use uploadJob or
 * waitForJobs before they read the result. Two tests do without the fixture: one calls the
 * PostScript converter directly, the other checks the seeded demo jobs.
 */
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <unistd.h>

#include "postscript_converter.h"
#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

class JobsTest : public testing::Test {
protected:
    // The order of these members counts: the client needs the service, and the token comes from a
    // login through the client.
    TestService service;
    ApiClient api{service};
    std::string token = api.login("demo", "demo1234");
};

// A document to build, the query to upload it with, and the whole info record expected. The record
// is compared as one object, so a missing or an additional field fails as well.
struct AnalysisCase {
    const char* name;
    std::vector<TestPage> pages;
    std::string title;
    std::string query;
    json expectedInfo;
};

class AnalysisTest : public JobsTest, public testing::WithParamInterface<AnalysisCase> {};

TEST_P(AnalysisTest, ReportsWhatThePdfHolds) {
    const auto& c = GetParam();
    const auto job = api.uploadJob(token, makePdf(c.pages, c.title), c.query);
    EXPECT_EQ(job["info"], c.expectedInfo);
}

// Sizes are in PDF points, 72 to the inch: A4 is 595 by 842 and A3 is 842 by 1191. After width and
// height come the colour flag and the rotation in degrees; a default page counts as grey A4
// portrait.
const TestPage a4;
const TestPage a4Colour{595, 842, true, 0};
const TestPage a3{842, 1191, false, 0};
const TestPage a4Landscape{842, 595, false, 0};
const TestPage a4Rotated{595, 842, false, 90};

// Without a title in the PDF, the file name less its suffix is used, and without a file name
// "Dokument.pdf". Landscape is judged after rotation: 595 by 842 turned by 90 degrees shows as 842
// by 595. The encoded path decodes to ../../etc/passwd, of which only the last part, passwd, is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Documents, AnalysisTest,
    testing::Values(
        AnalysisCase{
            "GreyA4TitleFromFileName",
            {a4, a4, a4},
            "",
            "?filename=Bericht%20M%C3%A4rz.pdf",
            json::parse(
                R"({"filename":"Bericht März.pdf","title":"Bericht März","pagecount":3,"colored":0,"a3":false,"landscape":false})")},
        AnalysisCase{
            "ColourPagesCounted",
            {a4Colour, a4, a4Colour, a4},
            "Flyer",
            "?filename=flyer.pdf",
            json::parse(
                R"({"filename":"flyer.pdf","title":"Flyer","pagecount":4,"colored":2,"a3":false,"landscape":false})")},
        AnalysisCase{
            "A3",
            {a3},
            "Plakat",
            "?filename=plakat.pdf",
            json::parse(
                R"({"filename":"plakat.pdf","title":"Plakat","pagecount":1,"colored":0,"a3":true,"landscape":false})")},
        AnalysisCase{
            "Landscape",
            {a4Landscape},
            "Quer",
            "?filename=quer.pdf",
            json::parse(
                R"({"filename":"quer.pdf","title":"Quer","pagecount":1,"colored":0,"a3":false,"landscape":true})")},
        AnalysisCase{
            "RotatedPortraitIsLandscape",
            {a4Rotated},
            "Gedreht",
            "?filename=gedreht.pdf",
            json::parse(
                R"({"filename":"gedreht.pdf","title":"Gedreht","pagecount":1,"colored":0,"a3":false,"landscape":true})")},
        AnalysisCase{
            "PathInFileNameIsDropped",
            {a4},
            "",
            "?filename=..%2F..%2Fetc%2Fpasswd",
            json::parse(
                R"({"filename":"passwd","title":"passwd","pagecount":1,"colored":0,"a3":false,"landscape":false})")},
        AnalysisCase{
            "NoFileName",
            {a4},
            "",
            "",
            json::parse(
                R"({"filename":"Dokument.pdf","title":"Dokument","pagecount":1,"colored":0,"a3":false,"landscape":false})")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(JobsTest, UploadWaitsInTheQueueThenBecomesAJob) {
    // A second service holds each upload back for 600 ms, so that the requests below can see it in
    // the queue. They all have to finish within that time; whoever adds more of them may need a
    // longer delay.
    TestService slow({.processingDelay = std::chrono::milliseconds(600)});
    ApiClient client(slow);
    const auto key = client.login("demo", "demo1234");
    const auto uid = client.upload(key, makePdf(2), "?filename=a.pdf");
    ASSERT_FALSE(uid.empty());
    const auto queue = bodyJson(client.get("/api/v1/jobs/queue", key));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], (json{{"filename", "a.pdf"}, {"uid", uid}}));
    EXPECT_TRUE(bodyJson(client.get("/api/v1/jobs", key)).empty());
    // Another user sees nothing of it.
    EXPECT_TRUE(bodyJson(client.get("/api/v1/jobs/queue", client.newUser("eve"))).empty());

    // Waiting for the job first matters: the queue is expected to be empty only once the job is in
    // the list.
    const auto jobs = client.waitForJobs(key, 1);
    EXPECT_TRUE(bodyJson(client.get("/api/v1/jobs/queue", key)).empty());
    EXPECT_TRUE(jobs[0]["id"].is_number_integer());
    EXPECT_NEAR(jobs[0]["timestamp"].get<double>(), static_cast<double>(std::time(nullptr)), 60.0);
}

// The upload's query is laid over the user's stored defaults: copies is 4 by default and 2 in the
// query, so the job gets 2, while keep and nup come through from the defaults. A default range
// that does not fit is emptied and the upload still succeeds, unlike a bad range sent for an
// existing job, which is answered with 400.
TEST_F(JobsTest, NewJobsTakeDefaultOptionsWithTheUploadsOnTop) {
    ASSERT_EQ(api.put("/api/v1/user/options", token, R"({"keep":true,"copies":4,"nup":2,"range":"1-2"})")->status, 205);
    const auto job = api.uploadJob(token, makePdf(1), "?filename=x.pdf&a3=true&color=true&duplex=1&copies=2");
    const auto& o = job["options"];
    EXPECT_EQ(o["keep"], true);
    EXPECT_EQ(o["nup"], 2);
    EXPECT_EQ(o["a3"], true);
    EXPECT_EQ(o["color"], true);
    EXPECT_EQ(o["duplex"], 1);
    EXPECT_EQ(o["copies"], 2);
    // The default range does not fit a one-page document.
    EXPECT_EQ(o["range"], "");
}

struct RefusedUpload {
    const char* name;
    std::string body;
    std::string query;
    int status;
};

class RefusedUploadTest : public JobsTest, public testing::WithParamInterface<RefusedUpload> {};

// A refused upload must also leave no entry in the queue. The check of res comes first, because
// without an answer there is no response to read a status from.
TEST_P(RefusedUploadTest, AnswersAndQueuesNothing) {
    const auto& c = GetParam();
    const auto res = api.post("/api/v1/jobs/queue" + c.query, token, c.body, "application/pdf");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    EXPECT_TRUE(bodyJson(api.get("/api/v1/jobs/queue", token)).empty());
}

// Every row is sent as application/pdf, so the body has to decide. Text, an image or nothing at
// all gives 415; a damaged PDF or PostScript document gives 400, and so does a good PDF with a bad
// option value. The PNG row is built with explicit lengths, because its 64 zero bytes would end an
// ordinary C string.
INSTANTIATE_TEST_SUITE_P(
    Uploads, RefusedUploadTest,
    testing::Values(RefusedUpload{"DamagedPdf", "%PDF-1.4\n1 0 obj garbage\n%%EOF", "", 400},
                    RefusedUpload{"TruncatedPdf", makePdf(2).substr(0, 200), "", 400},
                    RefusedUpload{"BrokenPostScript", "%!PS\n/Helvetica findfont 12 scalefont setfont (unclosed", "",
                                  400},
                    RefusedUpload{"PlainText", "Hallo Welt", "", 415},
                    RefusedUpload{"Png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), "", 415},
                    RefusedUpload{"EmptyBody", "", "", 415},
                    RefusedUpload{"CopiesNotANumber", makePdf(1), "?copies=zwei", 400},
                    RefusedUpload{"CopiesTooMany", makePdf(1), "?copies=1000", 400},
                    RefusedUpload{"ColorNotBoolean", makePdf(1), "?color=yes", 400},
                    RefusedUpload{"DuplexOutOfRange", makePdf(1), "?duplex=7", 400}),
    [](const auto& row) { return std::string(row.param.name); });

// showpage is called twice, which makes two pages. The job keeps the uploaded name skript.ps,
// while the download is the converted document and starts with the PDF signature.
TEST_F(JobsTest, PostScriptBecomesAPdfJob) {
    const std::string ps = "%!PS-Adobe-3.0\n%%Title: (Skript)\n/Helvetica findfont 24 scalefont setfont\n"
                           "72 720 moveto (Seite eins) show showpage\n72 720 moveto (Seite zwei) show showpage\n";
    const auto job = api.uploadJob(token, ps, "?filename=skript.ps");
    EXPECT_EQ(job["info"]["pagecount"], 2);
    EXPECT_EQ(job["info"]["filename"], "skript.ps");
    const auto pdf = api.get("/api/v1/jobs/" + std::to_string(job["id"].get<int>()) + "/pdf", token);
    ASSERT_EQ(pdf->status, 200);
    EXPECT_TRUE(pdf->body.starts_with("%PDF-"));
}

// The program loops for ever, so convert can return only because the limit of 1 second ends it.
// The bound of 5 seconds leaves room for a slow machine and still fails if the limit has no
// effect.
TEST(PostScriptConversion, ARunawayProgramIsStoppedAtTheTimeLimit) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("quirevo-ps-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "loop.ps") << "%!PS\n{ } loop\n";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(PostScriptConverter(std::chrono::seconds(1)).convert(dir / "loop.ps", dir / "loop.pdf"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::filesystem::remove_all(dir);
}

TEST_F(JobsTest, PdfComesBackByteForByteAndPreviewsAreJpegs) {
    // One portrait and one landscape page, so that the previews below can be told apart by their
    // shape.
    const std::string pdf = makePdf({a4, a4Landscape}, "Zwei");
    const auto id = std::to_string(api.uploadJob(token, pdf)["id"].get<int>());
    const auto download = api.get("/api/v1/jobs/" + id + "/pdf", token);
    ASSERT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(download->body, pdf);

    for (const int page : {0, 1}) {
        const auto preview = api.get("/api/v1/jobs/" + id + "/preview/" + std::to_string(page), token);
        ASSERT_EQ(preview->status, 200);
        EXPECT_EQ(preview->get_header_value("Content-Type"), "image/jpeg");
        const auto [width, height] = jpegSize(preview->body);
        // The longer side is scaled to about 600 pixels: for A4 842 points become 600, and 595
        // become about 424. The tolerance of 2 allows for rounding.
        EXPECT_NEAR(std::max(width, height), 600, 2) << "page " << page;
        // Holds in both directions: page 1 must be wider than high, and page 0 must not be.
        EXPECT_EQ(width > height, page == 1);
    }
    // Served again from the cache, same bytes.
    EXPECT_EQ(api.get("/api/v1/jobs/" + id + "/preview/0", token)->body,
              api.get("/api/v1/jobs/" + id + "/preview/0", token)->body);
    // Pages count from 0, so a document of two pages has no page 2. The very large number does not
    // fit into 32 bits and must still be answered as a page that does not exist.
    EXPECT_EQ(api.get("/api/v1/jobs/" + id + "/preview/2", token)->status, 404);
    EXPECT_EQ(api.get("/api/v1/jobs/" + id + "/preview/99999999999", token)->status, 404);
    EXPECT_EQ(api.get("/api/v1/jobs/424242/preview/0", token)->status, 404);
    EXPECT_EQ(api.get("/api/v1/jobs/424242/pdf", token)->status, 404);
}

// Requests for another user's job get 404, the same answer as for an id that does not exist, so
// they do not reveal that the job is there.
TEST_F(JobsTest, JobsOfOtherUsersAreInvisible) {
    const auto id = std::to_string(api.uploadJob(token, makePdf(1))["id"].get<int>());
    const auto other = api.newUser("mallory");
    EXPECT_TRUE(bodyJson(api.get("/api/v1/jobs", other)).empty());
    EXPECT_EQ(api.get("/api/v1/jobs/" + id + "/pdf", other)->status, 404);
    EXPECT_EQ(api.get("/api/v1/jobs/" + id + "/preview/0", other)->status, 404);
    EXPECT_EQ(api.put("/api/v1/jobs/" + id + "/options", other, R"({"copies":2})")->status, 404);
    EXPECT_EQ(api.post("/api/v1/jobs/" + id + "?image=false", other)->status, 404);
    EXPECT_EQ(api.del("/api/v1/jobs/" + id, other)->status, 404);
    // Deleting all jobs succeeds even with an empty list, but it reaches only the caller's own
    // jobs: the demo user's job is still there afterwards.
    EXPECT_EQ(api.del("/api/v1/jobs", other)->status, 205);
    EXPECT_EQ(bodyJson(api.get("/api/v1/jobs", token)).size(), 1u);
}

struct OptionsChange {
    const char* name;
    std::string body;
    int status;
};

class OptionsChangeTest : public JobsTest, public testing::WithParamInterface<OptionsChange> {};

TEST_P(OptionsChangeTest, StoresValidOptionsAndRefusesTheRest) {
    // The ranges in the table refer to these five pages: "1,3-5" just fits, while "4-6" goes one
    // page too far.
    const auto job = api.uploadJob(token, makePdf(5));
    const auto path = "/api/v1/jobs/" + std::to_string(job["id"].get<int>()) + "/options";
    const auto res = api.put(path, token, GetParam().body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, GetParam().status) << res->body;
    const auto after = bodyJson(api.get("/api/v1/jobs", token))[0]["options"];
    // After a success only the keys that were sent are compared, since the stored record may hold
    // more. After a refusal the whole record must equal the earlier one, so that no part of a bad
    // request is kept.
    if (GetParam().status == 205) {
        const auto sent = json::parse(GetParam().body);
        for (const auto& [key, value] : sent.items()) {
            EXPECT_EQ(after[key], value) << key;
        }
    } else {
        EXPECT_EQ(after, job["options"]);
    }
}

// The last row is a valid object of 12 bytes, a NUL byte and 4 more letters, 17 bytes in all. The
// explicit length keeps what follows the NUL; a reader that stopped there would see only
// {"copies":2} and accept it. NotAnObject is valid JSON too, but a plain string.
INSTANTIATE_TEST_SUITE_P(
    Bodies, OptionsChangeTest,
    testing::Values(OptionsChange{"FullRecord",
                                  R"({"color":true,"duplex":2,"copies":3,"collate":true,"a3":false,"range":"1,3-5",)"
                                  R"("nup":2,"nuppageorder":1,"keep":true,"bypass":false,"displayname":"Neu"})",
                                  205},
                    OptionsChange{"RangeToTheEnd", R"({"range":"2-"})", 205},
                    OptionsChange{"RangeLeavesTheDocument", R"({"range":"4-6"})", 400},
                    OptionsChange{"RangeDoesNotParse", R"({"range":"1-a"})", 400},
                    OptionsChange{"RangeBackwards", R"({"range":"4-2"})", 400},
                    OptionsChange{"CopiesAsText", R"({"copies":"2"})", 400},
                    OptionsChange{"NotAnObject", R"("color")", 400}, OptionsChange{"NotJson", "{color:true}", 400},
                    OptionsChange{"JunkAfterANulByte",
                                  std::string(R"({"copies":2})"
                                              "\0junk",
                                              17),
                                  400}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(JobsTest, DeleteOneOrAll) {
    api.uploadJob(token, makePdf(1));
    const auto jobs = api.uploadJob(token, makePdf(1));
    const auto id = std::to_string(jobs["id"].get<int>());
    EXPECT_EQ(api.del("/api/v1/jobs/" + id, token)->status, 205);
    // A second delete of the same id finds nothing and gives 404, which also shows that the first
    // one took effect at once.
    EXPECT_EQ(api.del("/api/v1/jobs/" + id, token)->status, 404);
    EXPECT_EQ(bodyJson(api.get("/api/v1/jobs", token)).size(), 1u);
    EXPECT_EQ(api.del("/api/v1/jobs", token)->status, 205);
    EXPECT_TRUE(bodyJson(api.get("/api/v1/jobs", token)).empty());
    // The documents went with the jobs.
    EXPECT_TRUE(std::filesystem::is_empty(service.dataDir() / "documents"));
}

// A plain copy has the same bytes, info and options under a new id. A rasterised copy is a
// different PDF whose pages are images. Both are made from the same original, whose one coloured
// and one grey page show whether colour survives.
TEST_F(JobsTest, CopiesArePlainOrRasterised) {
    const std::string pdf = makePdf({a4Colour, a4}, "Original");
    const auto original = api.uploadJob(token, pdf, "?filename=orig.pdf&copies=3");
    const auto id = std::to_string(original["id"].get<int>());

    const auto plain = api.post("/api/v1/jobs/" + id + "?image=false", token);
    ASSERT_TRUE(plain);
    // Either status counts as success. The copy may not be in the list yet, so the test waits for
    // the second job before it reads it.
    EXPECT_TRUE(plain->status == 200 || plain->status == 202);
    auto jobs = api.waitForJobs(token, 2);
    EXPECT_NE(jobs[1]["id"], original["id"]);
    EXPECT_EQ(jobs[1]["info"], original["info"]);
    EXPECT_EQ(jobs[1]["options"], original["options"]);
    EXPECT_EQ(api.get("/api/v1/jobs/" + std::to_string(jobs[1]["id"].get<int>()) + "/pdf", token)->body, pdf);

    const auto image = api.post("/api/v1/jobs/" + id + "?image=true", token);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->status == 200 || image->status == 202);
    jobs = api.waitForJobs(token, 3);
    // The info of the image copy must match what was drawn: two pages, one of them in colour. The
    // grey page has to stay grey as an image, or colored would be 2.
    EXPECT_EQ(jobs[2]["info"]["pagecount"], 2);
    EXPECT_EQ(jobs[2]["info"]["colored"], 1);
    EXPECT_EQ(jobs[2]["info"]["title"], "Original");
    const auto raster = api.get("/api/v1/jobs/" + std::to_string(jobs[2]["id"].get<int>()) + "/pdf", token)->body;
    EXPECT_NE(raster, pdf);
    // DCTDecode is the PDF filter for JPEG data, so finding it shows that the new document holds
    // JPEG images.
    EXPECT_NE(raster.find("/DCTDecode"), std::string::npos);

    EXPECT_EQ(api.post("/api/v1/jobs/" + id + "?image=maybe", token)->status, 400);
    EXPECT_EQ(api.post("/api/v1/jobs/777777?image=false", token)->status, 404);
}

TEST_F(JobsTest, StoredDocumentNamesAreMadeUpByTheService) {
    // The name decodes to ../../evil.pdf. Only names of files and folders are searched below, not
    // their contents, because the job's info may well keep the uploaded name.
    api.uploadJob(token, makePdf(1), "?filename=..%2F..%2Fevil.pdf");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(service.dataDir())) {
        EXPECT_EQ(entry.path().filename().string().find("evil"), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace quirevo::backend::test

namespace quirevo::backend::test {
namespace {

TEST(DemoSeed, TheDemoAccountStartsWithJobsThatShowEveryMark) {
    // Seeding is asked for here alone; the tests above count the demo user's jobs from an empty
    // list.
    TestService service({.seedDemoJobs = true});
    ApiClient api(service);
    const json jobs = bodyJson(api.get("/api/v1/jobs", api.login("demo", "demo1234")));
    ASSERT_EQ(jobs.size(), 5u);
    // Looking jobs up by file name makes the checks independent of their order in the list. A name
    // that is missing yields a null value, which fails the checks on it.
    std::map<std::string, json> byName;
    for (const json& job : jobs) {
        byName[job["info"]["filename"].get<std::string>()] = job;
    }
    EXPECT_TRUE(byName["bewerbung_final.pdf"]["options"]["keep"]);
    EXPECT_EQ(byName["bewerbung_final.pdf"]["info"]["pagecount"], 3);
    EXPECT_GT(byName["Urlaubsfotos.pdf"]["info"]["colored"].get<int>(), 0);
    EXPECT_TRUE(byName["Plakat Sommerfest.pdf"]["info"]["a3"]);
    EXPECT_TRUE(byName["Tabelle Quartal.pdf"]["info"]["landscape"]);
    EXPECT_EQ(byName["Skript Analysis I.pdf"]["info"]["pagecount"], 12);
    EXPECT_EQ(byName["Skript Analysis I.pdf"]["info"]["colored"], 0);
}

} // namespace
} // namespace quirevo::backend::test
