#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "case_name.h"
#include "common/saturating.h"
#include "models/dispatcher_task.h"
#include "models/job.h"
#include "models/job_list_reader.h"
#include "models/job_reading.h"
#include "models/json_access.h"
#include "models/json_fields.h"
#include "models/pdf_file.h"
#include "models/print_queue_result.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// The price of a plain page changes at midnight on 1 April 2022, local time. These two moments lie
// on either side of it, the second just one second before.
const QDateTime kAfterChange(QDate(2026, 1, 15), QTime(12, 0), Qt::LocalTime);
const QDateTime kBeforeChange(QDate(2022, 3, 31), QTime(23, 59, 59), Qt::LocalTime);

// Both lines are compared as exact output, newline included, so a changed wording in the readers
// has to be changed here too.
const char* const kOptionsLine = "Job: Job-Options map is damaged or incomplete\n";
const char* const kInfoLine = "Job: Job-Info map is damaged or incomplete\n";

// Complete, well-formed parts. A case swaps out just the part it wants to damage, so an absent
// part in the result can be traced to that input.
const std::string kInfo = R"({"filename":"a.pdf","title":"A","pagecount":10,"colored":3,"a3":false,"landscape":true})";
const std::string kOptions = R"({"color":true,"duplex":1,"copies":2,"collate":false,"a3":false,"range":"1-3","nup":2,)"
                             R"("nuppageorder":1,"keep":true,"bypass":false,"displayname":"Brief"})";

// Builds the text of one job. An empty info or options leaves its key out altogether, while "null"
// writes the key with a null value. The id and timestamp are inserted as raw JSON, so a test can
// pass 7.0 or a quoted text to get a value of the wrong kind.
std::string jobJson(const std::string& info, const std::string& options, const std::string& id = "7",
                    const std::string& timestamp = "1700000000") {
    std::string json = "{\"id\":" + id + ",\"timestamp\":" + timestamp;
    if (!info.empty()) {
        json += ",\"info\":" + info;
    }
    if (!options.empty()) {
        json += ",\"options\":" + options;
    }
    return json + "}";
}

// The two ways a job is read (one object, or inside the fetched list) must agree on every rule.
enum class Reader { Map, List };

// Reads one job through the chosen reader. The list reader gets the same text wrapped in brackets,
// and value(0) yields a default Job instead of failing when the list comes back empty. Errors
// thrown by either reader pass through to the caller, which the tests on broken ids depend on.
Job readJob(Reader reader, const std::string& json) {
    if (reader == Reader::Map) {
        return Job::fromMap(nlohmann::json::parse(json));
    }
    JobListReader list;
    const JobList jobs = list.read(QByteArray::fromStdString("[" + json + "]"));
    EXPECT_EQ(jobs.size(), 1);
    return jobs.value(0);
}

// One input with what has to survive of it: whether the info and options parts are present, and
// the exact console text, empty when nothing may be reported.
struct Damage {
    const char* name;
    std::string json;
    bool hasInfo;
    bool hasOptions;
    std::string console;
};

class JobReading : public ::testing::TestWithParam<std::tuple<Damage, Reader>> {};

TEST_P(JobReading, LeavesDamagedPartsAbsentAndSaysSoOnTheConsole) {
    const auto& [c, reader] = GetParam();
    ::testing::internal::CaptureStdout();
    const Job job = readJob(reader, c.json);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    // Damage to a part costs that part alone: the id and the timestamp still have to come through.
    EXPECT_EQ(job.id, 7);
    EXPECT_EQ(job.timestamp, 1700000000);
    EXPECT_EQ(job.info.has_value(), c.hasInfo);
    EXPECT_EQ(job.options.has_value(), c.hasOptions);
}

// Crosses the twenty inputs with both readers. One value of the wrong kind drops its whole part,
// so {"copies":"2"} leaves no options at all, while a missing or unknown key does no harm.
// 4294967296 is 2^32, one more than 32 bits can hold, and must count as damage instead of wrapping
// to 0. With a repeated key the last value decides, good or bad. When both parts are damaged, the
// options line is printed first. The 1100 nested brackets under an unknown key must be stepped
// over without running into a depth limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobReading,
    ::testing::Combine(
        ::testing::Values(
            Damage{"Complete", jobJson(kInfo, kOptions), true, true, ""},
            Damage{"OptionsMissing", jobJson(kInfo, ""), true, false, kOptionsLine},
            Damage{"OptionsNull", jobJson(kInfo, "null"), true, false, kOptionsLine},
            Damage{"OptionsAnArray", jobJson(kInfo, "[]"), true, false, kOptionsLine},
            Damage{"CopiesAsText", jobJson(kInfo, R"({"copies":"2"})"), true, false, kOptionsLine},
            Damage{"CopiesAsFloat", jobJson(kInfo, R"({"copies":2.0})"), true, false, kOptionsLine},
            Damage{"CopiesBeyond32Bits", jobJson(kInfo, R"({"copies":4294967296})"), true, false, kOptionsLine},
            Damage{"ColorAsNumber", jobJson(kInfo, R"({"color":1})"), true, false, kOptionsLine},
            Damage{"RangeAsNumber", jobJson(kInfo, R"({"range":3})"), true, false, kOptionsLine},
            Damage{"CopiesMissing", jobJson(kInfo, R"({"color":true})"), true, true, ""},
            Damage{"EmptyOptions", jobJson(kInfo, "{}"), true, true, ""},
            Damage{"UnknownKeysIgnored", jobJson(kInfo, R"({"staple":"yes"})"), true, true, ""},
            Damage{"PagecountAsText", jobJson(R"({"pagecount":"10"})", kOptions), false, true, kInfoLine},
            Damage{"InfoMissing", jobJson("", kOptions), false, true, kInfoLine},
            Damage{"LandscapeAsText", jobJson(R"({"landscape":"no"})", kOptions), false, true, kInfoLine},
            Damage{"BothDamagedOptionsFirst", jobJson("1", "2"), false, false, std::string(kOptionsLine) + kInfoLine},
            Damage{"RepeatedKeyCountsWithItsLastValue", jobJson(kInfo, R"({"copies":"2","copies":3})"), true, true, ""},
            Damage{"RepeatedKeyDamagedByItsLastValue", jobJson(kInfo, R"({"copies":3,"copies":"2"})"), true, false,
                   kOptionsLine},
            Damage{"PagecountBeyond64Bits", jobJson(R"({"pagecount":18446744073709551616})", kOptions), false, true,
                   kInfoLine},
            Damage{"UnknownKeyNestedDeeperThan1024",
                   jobJson(kInfo, R"({"staple":)" + std::string(1100, '[') + std::string(1100, ']') + "}"), true, true,
                   ""}),
        ::testing::Values(Reader::Map, Reader::List)),
    [](const auto& row) {
        // Test names within a suite must be unique and each input runs once per reader, so the
        // reader is appended, giving for example CompleteMap and CompleteList.
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) == Reader::Map ? "Map" : "List");
    });

TEST(JobReadingFields, ReadsEveryFieldAndAnEmptyOneStaysEmpty) {
    for (const Reader reader : {Reader::Map, Reader::List}) {
        const Job job = readJob(reader, jobJson(kInfo, R"({"color":true,"copies":null,"range":"","nup":4})"));
        // Both parts are optional and dereferencing an empty one is undefined, so the test stops
        // here if either is absent.
        ASSERT_TRUE(job.info && job.options);
        EXPECT_EQ(*job.info, (JobInfo{u"a.pdf"_s, u"A"_s, 10, 3, false, true}));
        EXPECT_EQ(job.options->color, true);
        EXPECT_FALSE(job.options->copies.has_value()) << "null counts as missing";
        // An optional without a value is unequal to any QString, so this passes when the range is
        // present and empty, not when it is missing.
        EXPECT_EQ(job.options->range, QString());
        EXPECT_EQ(job.options->nup, 4);
        EXPECT_FALSE(job.options->keep.has_value());
    }
}

TEST(JobReadingFields, KeysInAnyOrderAndKeysAlmostTheSameReadAlike) {
    // Reversed, with unknown keys that differ from known ones in their first or last letter only.
    const std::string shuffled =
        R"({"displayname":"Brief","displaynamf":"x","bypass":false,"keep":true,"nuppageorder":1,"nuppageordes":9,)"
        R"("nup":2,"range":"1-3","a3":false,"b3":true,"collate":false,"copies":2,"copiet":5,"duplex":1,"color":true})";
    const std::string info =
        R"({"landscape":true,"a3":false,"colored":3,"pagecount":10,"pagecounu":1,"title":"A","filename":"a.pdf"})";
    for (const Reader reader : {Reader::Map, Reader::List}) {
        const Job inOrder = readJob(reader, jobJson(kInfo, kOptions));
        // The near-miss keys stand after the real ones, and a later value wins over an earlier
        // one. If a reader took copiet for copies, the 2 would become 5 and the comparison with
        // the ordered job would fail.
        const Job job = readJob(reader, jobJson(info, shuffled));
        ASSERT_TRUE(job.info && job.options);
        EXPECT_EQ(*job.info, *inOrder.info);
        EXPECT_EQ(*job.options, *inOrder.options);
    }
}

TEST(JobReadingKeys, SameKeyComparesEveryLetter) {
    // Lengths 0 to 20 pass through the sizes of 4, 8 and 16 bytes, where a comparison done in
    // blocks could skip a letter.
    for (std::size_t length = 0; length <= 20; ++length) {
        std::string key;
        for (std::size_t i = 0; i < length; ++i) {
            key += static_cast<char>('a' + i);
        }
        // The copy has its own storage, so the keys are equal by content and not because they
        // share an address.
        EXPECT_TRUE(reading::sameKey(key, std::string(key)));
        EXPECT_FALSE(reading::sameKey(key, key + 'x'));
        for (std::size_t i = 0; i < length; ++i) {
            std::string other = key;
            // A capital Z occurs nowhere in the key, which runs from a to t at most, so exactly
            // one letter differs, at each position in turn.
            other[i] = 'Z';
            EXPECT_FALSE(reading::sameKey(key, other)) << key << " / " << other;
        }
    }
}

TEST(JobReadingFields, TextsAreUnicode) {
    for (const Reader reader : {Reader::Map, Reader::List}) {
        const Job job = readJob(reader, jobJson(R"({"filename":"Br\u00fcckenbau \"2\".pdf"})", kOptions));
        EXPECT_EQ(job.info->filename, u"Brückenbau \"2\".pdf"_s);
    }
}

// Values of every kind and depth under keys the client does not know, before, between and after
// the known ones: each reader steps over them whole.
TEST(JobReadingFields, StepsOverWhatItDoesNotKnow) {
    const std::string unknown = R"({"a":[1,[2.5,{"b":null}],{}],"n":-1.5e3,"u":18446744073709551615,"s":"x",)"
                                R"("t":true,"o":{"c":[]}})";
    const std::string options =
        R"({"color":true,"x":)" + unknown + R"(,"copies":3,"y":2.5,"nup":4,"z":[[]],"range":"1-2"})";
    const std::string info = R"({"extra":)" + unknown + R"(,"pagecount":12,"big":18446744073709551615,"title":"T"})";
    // The id 9 inside the unknown array "between" must not replace the job's own id 5: a key
    // counts just at the level where it belongs.
    const std::string json = R"({"before":)" + unknown + R"(,"id":5,"timestamp":6,"between":[{"id":9}],"info":)" +
                             info + R"(,"options":)" + options + R"(,"after":)" + unknown + "}";
    for (const Reader reader : {Reader::Map, Reader::List}) {
        const Job job = readJob(reader, json);
        EXPECT_EQ(job.id, 5);
        EXPECT_EQ(job.timestamp, 6);
        ASSERT_TRUE(job.info && job.options);
        // Fields not named here keep their defaults, so the equality also proves that nothing from
        // the unknown values ended up in them.
        EXPECT_EQ(*job.info, (JobInfo{.title = u"T"_s, .pagecount = 12}));
        EXPECT_EQ(*job.options, (JobOptions{.color = true, .copies = 3, .range = u"1-2"_s, .nup = 4}));
    }
}

// A list of jobs whose texts are of every length and kind of character, some keys written with
// escapes: the list reader reads each job as Job::fromMap reads it alone.
TEST(JobListReaderTest, ReadsEachJobOfAListAsJobFromMapDoes) {
    // Texts as they stand in the JSON: raw UTF-8 and escapes, characters of one to four bytes.
    const std::vector<std::string> texts{"",
                                         "a",
                                         "Übungsblatt-12.pdf",
                                         R"(\u00dcbungsblatt-12.pdf)",
                                         "€ 5 – „Zitat“",
                                         R"(\ud83d\ude00 smile 😀)",
                                         R"(\ufeffmark first)",
                                         R"(mark \ufeff inside)",
                                         std::string(300, 'x') + "ä",
                                         R"(tab\tand \"quotes\" \\ \/)",
                                         R"(nul \u0000 inside)",
                                         "Blatt 7"};
    std::string body = "[";
    // Three rounds over the twelve texts give 36 jobs. The offsets 3 and 5 put different entries
    // into the title and the range of the same job, so a field filled from its neighbour's text
    // would show. Job 0, for example, takes its file name from entry 0, its title from entry 3 and
    // its range from entry 5.
    for (std::size_t i = 0; i < 3 * texts.size(); ++i) {
        const std::string copies = i % 4 == 0 ? "c\\u006fpies" : "copies"; // the same key, escaped
        body += (i ? "," : "") + jobJson(R"({"filename":")" + texts[i % texts.size()] + R"(","title":")" +
                                             texts[(i + 3) % texts.size()] + R"(","pagecount":)" + std::to_string(i) +
                                             R"(,"nested":[[{"k":[]}]]})",
                                         R"({"range":")" + texts[(i + 5) % texts.size()] + R"(",")" + copies + R"(":)" +
                                             std::to_string(i + 1) + "}",
                                         std::to_string(i));
    }
    body += "]";
    const JobList jobs = JobListReader().read(QByteArray::fromStdString(body));
    // The same bytes are parsed a second time by the general JSON reader, so each job can be built
    // alone and held against its counterpart in the list.
    const nlohmann::json list = json::parse(QByteArray::fromStdString(body));
    ASSERT_EQ(jobs.size(), static_cast<qsizetype>(list.size()));
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Job alone = Job::fromMap(list[static_cast<std::size_t>(i)]);
        EXPECT_EQ(jobs[i].id, alone.id);
        EXPECT_EQ(jobs[i].info, alone.info) << i;
        EXPECT_EQ(jobs[i].options, alone.options) << i;
        // Both readers could agree on a wrong value, so copies is also checked against the number
        // that was written: 1 for job 0, 36 for job 35. This covers the jobs with the escaped key
        // as well.
        EXPECT_EQ(jobs[i].options->copies, i + 1) << i;
    }
    EXPECT_EQ(jobs[3].info->filename, u"Übungsblatt-12.pdf"_s);
}

// Input without a usable id or timestamp. Unlike a damaged info or options part, this is not
// tolerated: there is no job to return.
struct BrokenId {
    const char* name;
    std::string json;
};

class JobIdReading : public ::testing::TestWithParam<std::tuple<BrokenId, Reader>> {};

TEST_P(JobIdReading, FailsTheWholeJob) {
    const auto& [c, reader] = GetParam();
    ::testing::internal::CaptureStdout();
    // EXPECT_THROW does not end the test on failure, so the capture opened above is closed in
    // either case. GoogleTest allows one capture of standard output at a time, and one left open
    // would break the next test that starts another.
    EXPECT_THROW(readJob(reader, c.json), JsonKindError);
    ::testing::internal::GetCapturedStdout();
}

// 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit number but not a signed one, whose
// largest value is 9223372036854775807. 7.0 is refused although its value is whole, since the kind
// of the number is what counts. For the list reader the array [7] becomes [[7]], a list whose one
// entry is not an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobIdReading,
    ::testing::Combine(::testing::Values(BrokenId{"IdAsText", jobJson(kInfo, kOptions, "\"7\"")},
                                         BrokenId{"IdAsFloat", jobJson(kInfo, kOptions, "7.0")},
                                         BrokenId{"IdNull", jobJson(kInfo, kOptions, "null")},
                                         BrokenId{"IdBeyond64Bits", jobJson(kInfo, kOptions, "18446744073709551615")},
                                         BrokenId{"TimestampAsText", jobJson(kInfo, kOptions, "7", "\"now\"")},
                                         BrokenId{"IdMissing", R"({"timestamp":1})"}, BrokenId{"NotAnObject", "[7]"}),
                       ::testing::Values(Reader::Map, Reader::List)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) == Reader::Map ? "Map" : "List");
    });

// The body is a QByteArray, which carries its own length, so a case can hold a NUL byte in the
// middle.
struct ListBody {
    const char* name;
    QByteArray body;
};

class JobListBody : public ::testing::TestWithParam<ListBody> {};

TEST_P(JobListBody, IsRefusedAsAWhole) {
    JobListReader reader;
    ::testing::internal::CaptureStdout();
    // The type of the error is left open. What counts is that no partial list comes back, even
    // when the first job in it was fine.
    EXPECT_ANY_THROW(reader.read(GetParam().body));
    ::testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobListBody,
    ::testing::Values(ListBody{"Empty", ""}, ListBody{"AnObject", "{}"}, ListBody{"CutOffMidBody", "[{\"id\":1,\"time"},
                      ListBody{"TrailingGarbage", "[] x"},
                      ListBody{"NotUtf8", "[{\"id\":1,\"timestamp\":2,\"x\":\"\xff\"}]"},
                      ListBody{"OneBadIdAmongGoodJobs", "[{\"id\":1,\"timestamp\":2},{\"id\":\"2\",\"timestamp\":2}]"},
                      ListBody{"AnArrayOfNumbers", "[1,2]"}, ListBody{"JunkAfterANulByte", QByteArray("[]\0[{", 5)},
                      // A colon after a value that no rule reads, and a brace too many to end the list.
                      ListBody{"ColonAfterAText", R"([{"id":1,"timestamp":2,"options":"co":true}}])"},
                      ListBody{"ColonAfterANumber", R"([{"id":1,"timestamp":2,"x":1.5:true}}])"},
                      // Beyond a double no reader can hold the number: the list is refused, not misread.
                      ListBody{"ANumberBeyondADouble", "[{\"id\":1,\"timestamp\":2,\"info\":{\"pagecount\":1e400}}]"}),
    test::CaseName());

// A NUL byte is never JSON; nlohmann's reader on its own takes it for the end of the text.
TEST(JsonText, WithANulByteIsRefusedByEveryReader) {
    const QByteArray body("[]\0{}", 5);
    EXPECT_THROW(json::parse(body), nlohmann::json::parse_error);
    EXPECT_THROW(parseDispatcherTasks(body), nlohmann::json::parse_error);
    EXPECT_ANY_THROW(JobListReader().read(body));
}

TEST(JobListReaderTest, IgnoresAByteOrderMarkAsTheOtherReadersDo) {
    // The bytes EF BB BF are the UTF-8 byte order mark. Both parts are empty objects, which count
    // as undamaged, so nothing is reported on the console.
    const QByteArray body = "\xEF\xBB\xBF[{\"id\":1,\"timestamp\":2,\"info\":{},\"options\":{}}]";
    EXPECT_TRUE(json::parse(body).is_array());
    const JobList jobs = JobListReader().read(body);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, 1);
}

TEST(JobListReaderTest, KeepsTheBackendsOrderAndReusesItsBuffers) {
    // One reader serves three reads of different size: an empty list, two jobs, then an empty list
    // again. What an earlier read left in its buffers must not show up in a later result.
    JobListReader reader;
    EXPECT_TRUE(reader.read("[]").isEmpty());
    ::testing::internal::CaptureStdout();
    QByteArray body = "[" + QByteArray::fromStdString(jobJson(kInfo, kOptions, "3")) + "," +
                      QByteArray::fromStdString(jobJson(kInfo, kOptions, "1")) + "]";
    body.reserve(body.size() + 64); // room for the parser to read past the end without a copy
    const JobList jobs = reader.read(body);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(jobs.size(), 2);
    // The ids arrive as 3 and then 1, so a reader that sorted the jobs would fail here.
    EXPECT_EQ(jobs[0].id, 3);
    EXPECT_EQ(jobs[1].id, 1);
    EXPECT_EQ(reader.read(" [ ] ").size(), 0);
}

// The reader makes room for as many jobs as its last list had: a longer list grows it, and a much
// shorter one does not keep the room of the longer.
TEST(JobListReaderTest, ReadsListsLongerAndShorterThanTheLastWhole) {
    const auto listOf = [](int count) {
        std::string body = "[";
        for (int i = 0; i < count; ++i) {
            body += (i ? "," : "") + jobJson(kInfo, kOptions, std::to_string(i));
        }
        return QByteArray::fromStdString(body + "]");
    };
    JobListReader reader;
    for (const int count : {1, 100, 3, 250, 0, 40}) {
        const JobList jobs = reader.read(listOf(count));
        ASSERT_EQ(jobs.size(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(jobs[i].id, i);
            ASSERT_TRUE(jobs[i].options.has_value());
        }
        EXPECT_LE(jobs.capacity(), 2 * count + 16) << count;
    }
}

// A body with its data moved back by removing from the front: room in front of it, little behind.
QByteArray roomOnlyInFront(const QByteArray& data) {
    QByteArray body = QByteArray(200, ' ') + data;
    body.remove(0, 200);
    return body;
}

// make turns the same bytes into a body with a certain memory layout, and roomBehind tells whether
// that body owns at least 64 spare bytes after its data.
struct RoomCase {
    const char* name;
    std::function<QByteArray(const QByteArray&)> make;
    bool roomBehind;
};

class BodyRoom : public ::testing::TestWithParam<RoomCase> {};

// Only room behind the data lets the parser read past the end in place; QByteArray's capacity
// counts the room in front as well.
TEST_P(BodyRoom, CountsOnlyTheRoomBehindTheData) {
    const QByteArray data = "[" + QByteArray::fromStdString(jobJson(kInfo, kOptions, "3")) + "]";
    // A body made with fromRawData borrows the memory of data, so data has to live as long as
    // body, as it does here.
    const QByteArray body = GetParam().make(data);
    ASSERT_EQ(body, data);
    EXPECT_EQ(hasRoomBehind(body, 64), GetParam().roomBehind);
    // The layout may change how the reader gets at the bytes but not what it reads, so this holds
    // for all four cases.
    EXPECT_EQ(JobListReader().read(body).value(0).id, 3);
}

// Borrowed memory counts as having no room, whatever lies after it, because a QByteArray knows
// nothing of the bytes beyond the length it was given.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyRoom,
    ::testing::Values(
        RoomCase{"ReservedBehind",
                 [](const QByteArray& data) {
                     QByteArray body = data;
                     // Until here body shares its memory with data; reserve() gives it a block of
                     // its own with 64 spare bytes at the end.
                     body.reserve(data.size() + 64);
                     return body;
                 },
                 true},
        RoomCase{"OnlyInFront", roomOnlyInFront, false},
        RoomCase{"Exact", [](const QByteArray& data) { return QByteArray(data.constData(), data.size()); }, false},
        RoomCase{"NotItsOwnMemory",
                 [](const QByteArray& data) { return QByteArray::fromRawData(data.constData(), data.size()); }, false}),
    test::CaseName());

TEST(JobOptionsTest, MapKeepsTheBackendsKeyOrderAndWritesEmptyFieldsAsNull) {
    JobOptions options = JobOptions::fresh();
    EXPECT_EQ(options.toJsonBytes(),
              R"({"color":false,"duplex":0,"copies":1,"collate":false,"a3":false,"range":"","nup":1,)"
              R"("nuppageorder":0,"keep":false,"bypass":false,"displayname":""})");
    // An empty field is still written, as null, so its key does not vanish from the JSON.
    options.copies.reset();
    options.displayname = u"Bericht \"Mai\""_s;
    EXPECT_EQ(options.toJsonBytes(),
              R"({"color":false,"duplex":0,"copies":null,"collate":false,"a3":false,"range":"","nup":1,)"
              R"("nuppageorder":0,"keep":false,"bypass":false,"displayname":"Bericht \"Mai\""})");
    // The text form leaves strings unquoted and unescaped: the empty range shows as nothing before
    // the comma, and the quotes around Mai stand without backslashes.
    EXPECT_EQ(options.toString(),
              u"{color: false, duplex: 0, copies: null, collate: false, a3: false, range: , "
              "nup: 1, nuppageorder: 0, keep: false, bypass: false, displayname: Bericht \"Mai\"}"_s);
}

TEST(JobOptionsTest, ReadsBackWhatItWrote) {
    // All eleven fields are set, so one that got lost in writing or reading would come back empty
    // and break the equality.
    const JobOptions options{true, 2, 3, true, true, u"1-2"_s, 4, 3, true, true, u"x"_s};
    EXPECT_EQ(JobOptions::fromMap(nlohmann::json::parse(options.toJsonBytes().toStdString())), options);
    EXPECT_EQ(options.pageOrder(), NupPageOrder::DOWNTHENLEFT);
    EXPECT_EQ(toString(NupPageOrder::DOWNTHENRIGHT), u"NupPageOrder.DOWNTHENRIGHT"_s);
    // The page order is stored as a plain number. 3 maps to DOWNTHENLEFT above, while 4 has no
    // matching enum value and gives an empty result instead of an invalid one.
    EXPECT_FALSE((JobOptions{.nuppageorder = 4}).pageOrder().has_value());
}

TEST(JobTest, MapAndTextFormCarryTheEstimationLast) {
    Job job;
    job.id = 7;
    job.timestamp = 1700000000;
    job.info = JobInfo{u"a.pdf"_s, u"A"_s, 10, 3, false, false};
    job.options = JobOptions::fresh();
    // The estimate depends on the moment, so the time is passed in. Colour is off in fresh
    // options, so the three coloured pages cost the same as the others: 10 pages at 10 cents make
    // 100.
    EXPECT_EQ(job.toMap(kAfterChange).dump(),
              R"({"id":7,"timestamp":1700000000,"info":{"filename":"a.pdf","title":"A","pagecount":10,"colored":3,)"
              R"("a3":false,"landscape":false},"options":{"color":false,"duplex":0,"copies":1,"collate":false,)"
              R"("a3":false,"range":"","nup":1,"nuppageorder":0,"keep":false,"bypass":false,"displayname":""},)"
              R"("estimation":100})");
    job.options.reset();
    EXPECT_TRUE(job.toString(kBeforeChange).startsWith(u"{id: 7, timestamp: 1700000000, info: {filename: a.pdf"_s));
    // Without options the job is priced as with fresh ones: 10 pages at the older 5 cents make 50.
    EXPECT_TRUE(job.toString(kBeforeChange).endsWith(u"options: null, estimation: 50}"_s));
}

constexpr qint64 kMost = std::numeric_limits<qint64>::max();
constexpr qint64 kLeast = std::numeric_limits<qint64>::min();

// pagecount is wider here than the field it fills. The test narrows it to int, so a case has to
// stay within that range.
struct RangeCase {
    const char* name;
    QString range;
    qint64 pagecount;
    qint64 expected;
};

class PageRangeCount : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageRangeCount, CountsTheSelectedPages) {
    const RangeCase& c = GetParam();
    Job job;
    job.info = JobInfo{.pagecount = static_cast<int>(c.pagecount)};
    job.options = JobOptions{.range = c.range};
    EXPECT_EQ(job.pageRangeCount(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageRangeCount,
    ::testing::Values(
        RangeCase{"EmptyIsTheWholeDocument", u""_s, 10, 10}, RangeCase{"NumbersAndSpans", u"1,4-7,10"_s, 10, 6},
        RangeCase{"OpenUpperEndRunsToTheLastPage", u"5-"_s, 10, 6},
        RangeCase{"NotANumberCountsNothing", u"x,3"_s, 10, 1}, RangeCase{"ExcludedPageCountsNothing", u"2,!3"_s, 10, 1},
        RangeCase{"ExclusionFirstSwallowsTheRest", u"!3,2"_s, 10, 0},
        RangeCase{"ExclusionOfASpanAndWhatFollows", u"1-3,!2-4,6"_s, 10, 3},
        RangeCase{"ChainedSpansCountEachPair", u"1-3-5"_s, 10, 6},
        RangeCase{"BackwardsSpanIsNotValidated", u"9-7"_s, 10, -1},
        RangeCase{"PagesBeyondTheDocumentAreNotValidated", u"8-12"_s, 10, 5},
        RangeCase{"OpenLowerEndStartsAtTheFirstPage", u"-3"_s, 10, 3},
        RangeCase{"LowerNotANumberStartsAtTheFirstPage", u"a-3"_s, 10, 3},
        RangeCase{"UpperNotANumberRunsToTheLastPage", u"3-a"_s, 10, 8},
        RangeCase{"DashAloneIsTheWholeDocument", u"-"_s, 10, 10},
        RangeCase{"BlanksAroundNumbers", u" 2 , 4 - 5"_s, 10, 3},
        RangeCase{"EmptyPartsCountNothing", u"1,,2,"_s, 10, 2},
        RangeCase{"NumberBeyond64BitsCountsNothing", u"99999999999999999999"_s, 10, 0},
        RangeCase{"SignedNumberCountsNothing", u"+2"_s, 10, 0},
        RangeCase{"LargestSpanFits", u"1-9223372036854775807"_s, 10, kMost},
        RangeCase{"SpanBeyondTheLargestCountStopsThere", u"0-9223372036854775807"_s, 10, kMost},
        RangeCase{"SumBeyondTheLargestCountStopsThere", u"2-9223372036854775807,1-9223372036854775807"_s, 10, kMost},
        RangeCase{"BackwardsSumBeyondTheLeastCountStopsThere", u"9223372036854775807-0,9223372036854775807-0"_s, 10,
                  kLeast},
        RangeCase{"OpenEndOnTheLargestDocument", u"1-"_s, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max()},
        RangeCase{"ExclusionRunsOnThroughCommasAndDashes", u"5!2,3-4"_s, 10, 1},
        RangeCase{"ExclusionLeavesTheSpanBeforeItOpen", u"1-!3"_s, 10, 10},
        RangeCase{"BangWithoutDigitsIsJustText", u"!x,2"_s, 10, 1},
        // Far longer than any range typed: one hand-written reading for every length.
        RangeCase{"LongTextCountsEachPart", u"1,"_s.repeated(3000) + u"!2,3-4,x,5"_s, 10, 3001},
        RangeCase{"LongExclusionIsSkippedWhole", u"!1"_s + u",1"_s.repeated(200000) + u",x,5"_s, 10, 1}),
    test::CaseName());

// How a range was counted before it was read by hand: by a regular expression and lists.
qint64 pageRangeCountByExpression(const QString& range, qint64 pagecount) {
    const auto whole = [](QStringView piece) -> std::optional<qint64> {
        piece = piece.trimmed();
        // toLongLong accepts a sign, so "+2" has to be ruled out by the digit test before it.
        // Comparing with 0 to 9 also keeps out the digits of other scripts, such as U+0663.
        if (piece.isEmpty() ||
            !std::all_of(piece.begin(), piece.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
            return std::nullopt;
        }
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        // A run of digits too long for 64 bits fails to convert and counts as no number.
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    if (range.isEmpty()) {
        return pagecount;
    }
    // Matches a ! with digits and then further groups of digits, each with at most one comma or
    // dash before it. "!3,2" matches whole, while in "!3,,2" the match stops after the 3 and
    // leaves the 2 to be counted.
    static const QRegularExpression excluded(u"![0-9]+(?:[-,]?[0-9]+)*"_s);
    QString rest = range;
    // The cut has to come before the split: "1-!3" turns into "1-", an open span that runs to the
    // last page.
    rest.remove(excluded);
    qint64 sum = 0;
    // The parts are views into rest, which must therefore stay unchanged while the loop runs.
    for (const QStringView part : QStringView(rest).split(u',')) {
        if (!part.contains(u'-')) {
            sum = saturating::plus(sum, whole(part) ? 1 : 0);
            continue;
        }
        const QList<QStringView> pieces = part.split(u'-');
        // Neighbouring pieces make a span, so an inner number closes one span and opens the next
        // and is counted in both.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            // A side without a number falls back to pagecount at the upper end and to 1 at the
            // lower, so a lone "-" covers the whole document.
            const qint64 span =
                saturating::minus(whole(pieces[i + 1]).value_or(pagecount), whole(pieces[i]).value_or(1));
            // The sum is clamped after each addition, not once at the end, so the order of the
            // parts can matter: a total held at the limit can still be lowered by a later
            // backwards span.
            sum = saturating::plus(sum, saturating::plus(span, 1));
        }
    }
    return sum;
}

TEST(PageRangeCountText, CountsEveryTextAsTheRegularExpressionDid) {
    // Short texts of the letters that matter (and a few that do not, a half of a surrogate pair
    // among them), drawn the same way each run.
    const QString letters = u"0129-,-,!! x\u00a0\u0663"_s + QChar(0xD800);
    // The C++ standard fixes the sequence of mt19937 for a given seed, whereas the results of its
    // distributions may differ between libraries. Taking remainders below keeps the texts the same
    // everywhere.
    std::mt19937 random(20240601);
    for (int n = 0; n < 30000; ++n) {
        QString range;
        // Lengths run from 0 to 12, so the empty range, which stands for the whole document, can
        // be drawn too.
        for (std::size_t length = random() % 13; length > 0; --length) {
            range += letters[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(letters.size()))];
        }
        ASSERT_EQ(pageRangeCount(range, 10), pageRangeCountByExpression(range, 10)) << range.toStdString();
    }
}

TEST(PageRangeCountWithoutParts, UsesWhatIsThere) {
    Job job;
    EXPECT_EQ(job.pageRangeCount(), 0) << "neither info nor options";
    job.info = JobInfo{.pagecount = 8};
    EXPECT_EQ(job.pageRangeCount(), 8) << "no options: the whole document";
}

constexpr int kMostInt = std::numeric_limits<int>::max();

// now is part of the case because the price of a plain page depends on it.
struct PriceCase {
    const char* name;
    int pagecount;
    int colored;
    JobOptions options;
    QDateTime now;
    qint64 expected;
};

// Starts from fresh options, so a case states just what it changes. Fresh means one copy, one page
// per sheet, the full range, no colour and no A3.
JobOptions with(std::function<void(JobOptions&)> change) {
    JobOptions options = JobOptions::fresh();
    change(options);
    return options;
}

class PriceEstimation : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceEstimation, InCents) {
    const PriceCase& c = GetParam();
    Job job;
    job.info = JobInfo{.pagecount = c.pagecount, .colored = c.colored};
    job.options = c.options;
    EXPECT_EQ(job.priceEstimation(c.now), c.expected);
}

const auto colour2 = with([](JobOptions& o) {
    o.color = true;
    o.copies = 2;
});
const auto colour = with([](JobOptions& o) { o.color = true; });

// A plain page costs 10 cents, or 5 up to and including midnight on 1 April 2022; a colour page
// costs 20 at either time. ColourTwoCopies has 7 plain and 3 colour pages: 70 + 60 = 130, doubled
// to 260. Before the change it is 35 + 60 = 95, doubled to 190. Two or four pages per sheet are
// charged by the sheet, rounded up, so at four 10 pages make 3 sheets and 4 pages exactly 1. Three
// per sheet brings no reduction. With just colour set, the empty fields count as fresh and the
// price is 130.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceEstimation,
    ::testing::Values(
        PriceCase{"ColourTwoCopies", 10, 3, colour2, kAfterChange, 260},
        PriceCase{"ColourOffTwoCopies", 10, 3, with([](JobOptions& o) { o.copies = 2; }), kAfterChange, 200},
        PriceCase{"A3ColourOffTwoCopies", 10, 3, with([](JobOptions& o) {
                      o.copies = 2;
                      // A3 doubles the price: 10 pages at 10 cents for two copies make 200, and A3
                      // turns that into 400.
                      o.a3 = true;
                  }),
                  kAfterChange, 400},
        PriceCase{"A3Colour", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      o.a3 = true;
                  }),
                  kAfterChange, 260},
        PriceCase{"FourUpAsManyColourPagesAsSheets", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      // Ten pages fill three sheets, and with three colour pages all three are
                      // charged as colour: 3 * 20 = 60.
                      o.nup = 4;
                  }),
                  kAfterChange, 60},
        PriceCase{"FourUpFewerColourPagesThanSheets", 10, 2, with([](JobOptions& o) {
                      o.color = true;
                      // The same three sheets with two colour pages cost 40, the sum of one sheet
                      // at 20 and two at 10. The colour count is thus not merely capped at the
                      // number of sheets, which would give 50.
                      o.nup = 4;
                  }),
                  kAfterChange, 40},
        PriceCase{"FourUpBlackAndWhite", 10, 3, with([](JobOptions& o) { o.nup = 4; }), kAfterChange, 30},
        PriceCase{"FourUpFourPagesIsOneSheet", 4, 0, with([](JobOptions& o) { o.nup = 4; }), kAfterChange, 10},
        PriceCase{"TwoUpOneSheetWithColour", 2, 1, with([](JobOptions& o) {
                      o.color = true;
                      // Both pages share one sheet, and a single colour page is enough to charge
                      // it at 20.
                      o.nup = 2;
                  }),
                  kAfterChange, 20},
        PriceCase{"TwoUpMixed", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      // Five sheets, of which three are charged as colour: 60 + 20 = 80.
                      o.nup = 2;
                  }),
                  kAfterChange, 80},
        PriceCase{"ThreeUpCountsEveryPage", 10, 0, with([](JobOptions& o) { o.nup = 3; }), kAfterChange, 100},
        PriceCase{"RangeCapsTheColourPages", 10, 8, with([](JobOptions& o) {
                      o.color = true;
                      // Two pages are selected, so no more than two of the eight colour pages can
                      // be charged: 2 * 20 = 40.
                      o.range = u"1-2"_s;
                  }),
                  kAfterChange, 40},
        PriceCase{"RangeKeepsTheDocumentsColourCount", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      // The info holds how many pages are coloured but not which ones, so all
                      // three are charged as if they lay within the five selected: 60 + 20 = 80.
                      o.range = u"1-5"_s;
                  }),
                  kAfterChange, 80},
        PriceCase{"NoPageSelectedTwoUpIsOneSheet", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      o.nup = 2;
                      // An exclusion alone selects no page, yet two per sheet still charges one
                      // sheet. No colour page is left in an empty selection, so the sheet costs 10
                      // and not 20.
                      o.range = u"!3"_s;
                  }),
                  kAfterChange, 10},
        PriceCase{"NoPageSelectedFourUpIsOneSheet", 10, 3, with([](JobOptions& o) {
                      o.nup = 4;
                      // Text that is not a number selects nothing. Four per sheet still charges
                      // one sheet for it, whereas the same range at one page per sheet costs 0.
                      o.range = u"x"_s;
                  }),
                  kAfterChange, 10},
        PriceCase{"NoPageSelectedOneUpIsFree", 10, 3, with([](JobOptions& o) { o.range = u"x"_s; }), kAfterChange, 0},
        PriceCase{"BeforeTheChangeColour", 10, 3, colour2, kBeforeChange, 190},
        PriceCase{"BeforeTheChangeA3", 10, 3, with([](JobOptions& o) {
                      o.copies = 2;
                      o.a3 = true;
                  }),
                  kBeforeChange, 200},
        PriceCase{"AtTheChangeStillTheOldPrice", 1, 0, JobOptions::fresh(),
                  QDateTime(QDate(2022, 4, 1), QTime(0, 0), Qt::LocalTime), 5},
        PriceCase{"OneSecondAfterTheChange", 1, 0, JobOptions::fresh(),
                  QDateTime(QDate(2022, 4, 1), QTime(0, 0, 1), Qt::LocalTime), 10},
        PriceCase{"ColourPricesDoNotChange", 2, 2, colour, kBeforeChange, 40},
        PriceCase{"DuplexCollateBypassAndOrderChangeNothing", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      o.copies = 2;
                      // None of the settings from here on enters the price, which stays at the 260
                      // of ColourTwoCopies.
                      o.duplex = 2;
                      o.collate = true;
                      o.bypass = true;
                      o.nuppageorder = 3;
                  }),
                  kAfterChange, 260},
        PriceCase{"EmptyFieldsArePricedAsFresh", 10, 3, JobOptions{.color = true}, kAfterChange, 130},
        PriceCase{"LargestCountsStopAtTheLargestPrice", kMostInt, kMostInt, with([](JobOptions& o) {
                      o.color = true;
                      o.a3 = true;
                      // The number of pages alone fits easily into 64 bits, but pages times 20
                      // cents, copies and the A3 factor comes to about 1.8 * 10^20, so the price
                      // has to stop at the limit.
                      o.copies = kMostInt;
                  }),
                  kAfterChange, kMost},
        PriceCase{"PriceBeyondTheLargestStopsThere", 10, 0, with([](JobOptions& o) {
                      o.range = u"0-9223372036854775807"_s;
                      o.copies = 2;
                  }),
                  kAfterChange, kMost},
        PriceCase{"NegativeCopiesOfAHugeRangeStopAtTheLeast", 10, 0, with([](JobOptions& o) {
                      o.range = u"0-9223372036854775807"_s;
                      // A negative factor turns the overflow round, so the price stops at the
                      // least value instead of the largest.
                      o.copies = -2;
                  }),
                  kAfterChange, kLeast},
        PriceCase{"HugeRangeWithNegativeColourCount", 10, -5, with([](JobOptions& o) {
                      o.color = true;
                      // With -5 colour pages the plain count would be 5 more than the selected
                      // pages and stops at the limit, as does its price. The colour part, -5 * 20
                      // = -100, is added after that, so the result ends 100 below the limit.
                      o.range = u"0-9223372036854775807"_s;
                  }),
                  kAfterChange, kMost - 100},
        PriceCase{"HugeRangeFourUpStopsAtTheLargest", 10, 3, with([](JobOptions& o) {
                      o.color = true;
                      o.nup = 4;
                      // The selected count is already at the limit before it is turned into
                      // sheets, so rounding up must not overflow. A quarter of it at 10 cents or
                      // more a sheet is still beyond the limit.
                      o.range = u"0-9223372036854775807,1-9223372036854775807"_s;
                  }),
                  kAfterChange, kMost}),
    test::CaseName());

TEST(PriceEstimationWithoutParts, IsSoundAndNeverFails) {
    Job job;
    EXPECT_EQ(job.priceEstimation(kAfterChange), 0) << "no info: nothing to price";
    job.options = colour2;
    EXPECT_EQ(job.priceEstimation(kAfterChange), 0);
    job.info = JobInfo{.pagecount = 10};
    job.options.reset();
    EXPECT_EQ(job.priceEstimation(kAfterChange), 100) << "no options: priced as fresh options";
    job.info = JobInfo{};
    EXPECT_EQ(job.priceEstimation(kAfterChange), 0) << "empty page counts are 0";
}

TEST(ModelTextForms, AsTheLogsShowThem) {
    DispatcherTask task = DispatcherTask::fromMap(nlohmann::json::parse(R"({"filename":"a.pdf","uid":"u-1"})"));
    EXPECT_EQ(task.toString(), u"{filename: a.pdf, isUploading: false, uid: u-1, local_id: -1, progress: null}"_s);
    // toMap writes just the two fields that came from the JSON, while toString also shows the
    // upload state, local_id and progress with their starting values.
    EXPECT_EQ(task.toMap().dump(), R"({"filename":"a.pdf","uid":"u-1"})");
    EXPECT_EQ(DispatcherTask::fromMap(nlohmann::json::parse("{}")).toString(),
              u"{filename: null, isUploading: false, uid: null, local_id: -1, progress: null}"_s);
    // A number given as uid is refused and not converted to text.
    EXPECT_THROW(DispatcherTask::fromMap(nlohmann::json::parse(R"({"uid":5})")), JsonKindError);

    // The 4 is the length of the data; the bytes themselves do not appear in the text.
    EXPECT_EQ((PdfFile{"%PDF", 7, std::nullopt}).toString(), u"{file.length): 4, id: 7, name: null}"_s);
    // An empty list prints as [] and one that was not set as null, so the two can be told apart in
    // the logs.
    EXPECT_EQ((PrintQueueResult{PrintQueueTaskList(), PrintQueueTaskList()}).toString(),
              u"{incoming: [], processing: []}"_s);
    EXPECT_EQ(PrintQueueResult{}.toString(), u"{incoming: null, processing: null}"_s);
}

TEST(DispatcherTaskList, ReadsTheQueueInOrder) {
    const auto tasks = parseDispatcherTasks(R"([{"filename":"a.pdf","uid":"1"},{"uid":"2"}])");
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].filename, u"a.pdf"_s);
    // A task without a filename is kept in its place, with that field empty.
    EXPECT_FALSE(tasks[1].filename.has_value());
    EXPECT_EQ(tasks[1].uid, u"2"_s);
    // A single task outside an array is valid JSON of the wrong kind and gives JsonKindError. Text
    // that breaks off, as in the next check, already fails to parse, and the type of that error is
    // left open.
    EXPECT_THROW(parseDispatcherTasks(R"({"uid":"2"})"), JsonKindError);
    EXPECT_ANY_THROW(parseDispatcherTasks("[{"));
}

} // namespace
} // namespace quirevo
