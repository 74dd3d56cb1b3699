#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "log_capture.h"
#include "models/transaction.h"
#include "pdf_creation/csv_reader.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_creation/pdf_fonts.h"
#include "pdf_readers.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::PdfDocument;
using test::PdfWord;

// Lengths are in PDF points, 72 to the inch. A4 is 210 by 297 mm, so the width is 210 / 25.4 * 72
// = 595.28.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 56.69;
// Where justified lines, table cells and page numbers end: 595.28 - 56.69 = 538.59.
constexpr double kRightEdge = kPageWidth - kMargin;
// Five millimetres: 5 / 25.4 * 72 = 14.17.
constexpr double kParagraphSpacing = 14.17;

using Queue = std::function<void(PdfCreationBloc&)>;

QString label(const PdfCreationState::Ptr& s) {
    return s->isBusy ? u"busy"_s : s->isResult ? u"result"_s : s->isException ? u"exception"_s : u"init"_s;
}

// Queues one or more events to a fresh unit and waits until each has ended in a result or an
// exception; returns every state published.
std::vector<PdfCreationState::Ptr> run(const Queue& queue, int events = 1) {
    auto unit = makeUnit<PdfCreationBloc>();
    // Attached before anything is queued, so the first busy state is recorded as well.
    test::StateRecorder<PdfCreationBloc> recorder(*unit, label);
    queue(*unit);
    // Counts only results and exceptions, since an event ends in exactly one of them. Busy states
    // say nothing about the end.
    auto ended = [&] {
        return std::count_if(recorder.states.begin(), recorder.states.end(),
                             [](const auto& s) { return s->isResult || s->isException; }) >= events;
    };
    // ASSERT macros need a function returning void, so a timeout is only recorded here and the
    // states collected so far are returned. Callers have to check how many they got.
    EXPECT_TRUE(QTest::qWaitFor(ended, 60000)) << recorder.seen.join(u' ').toStdString();
    // Lets a surplus state still arrive, so that it makes the caller's comparison fail instead of
    // going unnoticed.
    EXPECT_TRUE(test::settled(*unit));
    return recorder.states;
}

// The document of one event that must succeed.
QByteArray create(const Queue& queue) {
    const auto states = run(queue);
    QStringList seen;
    for (const auto& s : states) {
        seen.append(label(s));
    }
    EXPECT_EQ(seen, (QStringList{u"busy"_s, u"result"_s}));
    // Returns empty bytes when the event failed, so the calling test goes on to its own checks
    // without following a null pointer.
    return states.empty() || !states.back()->value ? QByteArray() : *states.back()->value;
}

QByteArray encode(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A JPEG with an EXIF block that holds only the orientation tag, right after the start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation) {
    // The length has to be given because the block contains zero bytes. It is 4 for marker and
    // length, 6 for the identifier, 8 for the header, 2 for the entry count, 12 for the single
    // entry and 4 for the closing offset, 36 in all. The string is also split after \x22, as the E
    // of Exif is a hex digit and would otherwise join that escape.
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    // Index 29 is the low byte of the tag's value. The block is big-endian, so an orientation from
    // 1 to 8 fits into this byte and the one before it stays 0.
    exif[4 + 6 + 8 + 2 + 9] = static_cast<char>(orientation);
    // The first two bytes of a JPEG are its start marker; the block goes between them and the
    // rest.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// The default colour has a grey value of about 80, well below the limit of 240 in inkBox(), so the
// whole image counts as ink on a white page.
QImage solid(int width, int height, QColor colour = QColor(30, 90, 160)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Random values fill all four channels, alpha included, before the conversion to the wanted
// format. The generator is not given a fixed seed, so the picture differs from run to run.
QImage noise(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_ARGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, random->generate());
        }
    }
    return image.convertToFormat(format);
}

// The box of all pixels that are not (nearly) white.
QRect inkBox(const QImage& page) {
    // Starts as a null rectangle; uniting that with the first pixel gives just the pixel. A blank
    // page therefore returns a box of width and height 0.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 240) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Keeps the order of the words, which callers rely on when they take the first word of a page or
// the word after another. Pages count from 1.
QList<PdfWord> wordsOnPage(const QList<PdfWord>& words, int page) {
    QList<PdfWord> result;
    std::copy_if(words.begin(), words.end(), std::back_inserter(result),
                 [&](const PdfWord& w) { return w.page == page; });
    return result;
}

// ---- Events, states and log lines ----

TEST(PdfCreationBloc, TextEventPublishesBusyThenResultAndLogsEachStep) {
    // Must exist before the unit does, or the line about its start would be missing.
    test::LogCapture capture;
    const auto states = run([](PdfCreationBloc& unit) { unit.onCreateFromText(u"Hallo"_s); });
    ASSERT_EQ(states.size(), 2u);
    ASSERT_TRUE(states[1]->value);
    // The state's text form shows a document as its number of bytes, so the expected line needs
    // the actual size.
    const QString size = QString::number(states[1]->value->size());
    EXPECT_EQ(
        capture.messages(u"PdfCreationBloc"_s),
        (QStringList{
            u"PdfCreationBloc started"_s,
            u"Event: [CreateFromText center:false \"Hallo[...]\"]"_s,
            u"State: {isInit: false, isBusy: true, isResult: false, isException: false, pdf: null, error: null}"_s,
            u"State: {isInit: false, isBusy: false, isResult: true, isException: false, pdf: "_s + size +
                u", error: null}"_s,
        }));
    const PdfDocument pdf(*states[1]->value);
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains(u"Hallo"_s));
}

TEST(PdfCreationBloc, InitialStateIsInit) {
    auto unit = makeUnit<PdfCreationBloc>();
    EXPECT_TRUE(unit->state()->isInit);
    EXPECT_EQ(unit->state()->toString(),
              u"{isInit: true, isBusy: false, isResult: false, isException: false, pdf: null, error: null}"_s);
}

struct EventCase {
    const char* name;
    // Calls the unit's own queueing method, so each case can pick its event kind and arguments.
    Queue queue;
    // The text expected after the "Event: " prefix.
    QString logged;
};

class PdfCreationEventForms : public ::testing::TestWithParam<EventCase> {};

TEST_P(PdfCreationEventForms, EventHookLogsTheTextForm) {
    test::LogCapture capture;
    auto unit = makeUnit<PdfCreationBloc>();
    // This unit logs an event while it is being queued, so the line is there without running the
    // event loop.
    GetParam().queue(*unit);
    unit.reset(); // the event hook runs while queueing; nothing needs building
    EXPECT_TRUE(capture.messages(u"PdfCreationBloc"_s).contains(u"Event: "_s + GetParam().logged))
        << capture.lines().join(u'\n').toStdString();
}

// The logged text stops after 32 characters: "Äpfel und Birnen, Öl und Essig: " is exactly 32
// long, and so is "1.25,Aufladung,2022-04-01 10:00:". In the case with 31 letters the emoji is the
// 32nd character but takes two UTF-16 units, and it must be kept whole rather than cut between
// them.
INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationEventForms,
    ::testing::Values(
        EventCase{"ShortText", [](PdfCreationBloc& u) { u.onCreateFromText(u"Kurz"_s); },
                  u"[CreateFromText center:false \"Kurz[...]\"]"_s},
        EventCase{"LongMonospaceText",
                  [](PdfCreationBloc& u) { u.onCreateFromText(u"Äpfel und Birnen, Öl und Essig: alles da."_s, true); },
                  u"[CreateFromText center:false \"Äpfel und Birnen, Öl und Essig: [...]\"]"_s},
        EventCase{"CharacterOutsideTheBasicPlaneIsNotCut",
                  [](PdfCreationBloc& u) { u.onCreateFromText(QString(31, u'a') + u"😀bc"_s); },
                  u"[CreateFromText center:false \""_s + QString(31, u'a') + u"😀[...]\"]"_s},
        EventCase{"Image", [](PdfCreationBloc& u) { u.onCreateFromImage(QByteArray(1234, 'x')); },
                  u"[CreateFromImage center:true 1234]"_s},
        EventCase{"CsvWithTitles",
                  [](PdfCreationBloc& u) {
                      u.onCreateFromCsv(u"-0.5,Druck,2022-04-01"_s, u"Journal"_s,
                                        {u"Betrag in Euro"_s, u"Beschreibung"_s, u"Zeit"_s});
                  },
                  u"[CreateFromCsv with titles: [Betrag in Euro, Beschreibung, Zeit] \"-0.5,Druck,2022-04-01\"]"_s},
        EventCase{"LongCsvWithoutTitles",
                  [](PdfCreationBloc& u) { u.onCreateFromCsv(u"1.25,Aufladung,2022-04-01 10:00:00"_s, u"J"_s, {}); },
                  u"[CreateFromCsv with titles: [] \"1.25,Aufladung,2022-04-01 10:00:\"]"_s}),
    test::CaseName());

TEST(PdfCreationBloc, EventsQueuedBackToBackAreHandledInOrderAndNameTheirRequest) {
    // Filled by the queueing calls, which return the id that the states of that event later carry
    // as requestId.
    quint64 first = 0;
    quint64 second = 0;
    const auto states = run(
        [&](PdfCreationBloc& unit) {
            first = unit.onCreateFromText(u"Erstes Dokument"_s);
            second = unit.onCreateFromCsv(u"1,Zweites Dokument,x"_s, u"Tabelle"_s, {});
        },
        2);
    QStringList seen;
    QList<quint64> ids;
    for (const auto& s : states) {
        seen.append(label(s));
        ids.append(s->requestId);
    }
    ASSERT_EQ(seen, (QStringList{u"busy"_s, u"result"_s, u"busy"_s, u"result"_s}));
    EXPECT_NE(first, second);
    // Both states of an event carry its id, so a caller can match a result to its request even
    // with several events queued.
    EXPECT_EQ(ids, (QList<quint64>{first, first, second, second}));
    EXPECT_TRUE(PdfDocument(*states[1]->value).text().contains(u"Erstes Dokument"_s));
    EXPECT_TRUE(PdfDocument(*states[3]->value).text().contains(u"Zweites Dokument"_s));
}

// ---- Off the event loop's thread ----

// Keeps every worker of the global pool busy until released (or destroyed), so a document's
// building cannot start before the test lets it.
class HeldWorkers {
public:
    // Starts one blocking job per pool thread and returns only when all of them are running.
    // Without that wait a document could still get a free worker.
    HeldWorkers() {
        for (int i = 0; i < m_pool->maxThreadCount(); ++i) {
            m_pool->start([this] {
                m_started.release();
                m_held.acquire();
            });
        }
        m_started.acquire(m_pool->maxThreadCount());
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release() {
        // Makes a second call do nothing, so the destructor can follow an explicit release without
        // handing out the permits twice.
        if (!m_released) {
            m_released = true;
            m_held.release(m_pool->maxThreadCount());
        }
    }

private:
    QThreadPool* m_pool = QThreadPool::globalInstance();
    // Starts without permits, so each job stops at its acquire until release() adds one permit per
    // thread.
    QSemaphore m_held;
    // Counts the jobs that have begun, which is what the constructor waits for.
    QSemaphore m_started;
    bool m_released = false;
};

// The document is built on a worker thread: while every worker is held, the event loop runs on
// and no result can arrive; once they are free, it does. Holds however fast building becomes.
TEST(PdfCreationBloc, BuildingLeavesTheEventLoopFree) {
    // Declared first and so destroyed last. If an assertion leaves the test early, the destructor
    // still frees the workers for the tests that follow.
    HeldWorkers workers;
    auto unit = makeUnit<PdfCreationBloc>();
    test::StateRecorder<PdfCreationBloc> recorder(*unit, label);
    unit->onCreateFromText(u"Über den Wolken muss die Freiheit wohl grenzenlos sein.\n"_s.repeated(200));
    // The busy state is published before a worker is needed, so it arrives although the whole pool
    // is held.
    ASSERT_TRUE(recorder.waitForAtLeast(1));
    bool loopRan = false;
    // A timer of 0 ms fires as soon as the event loop comes round, so it can only run if building
    // does not block this thread.
    QTimer::singleShot(0, unit.get(), [&] { loopRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return loopRan; }, 5000)) << "the event loop did not run";
    EXPECT_EQ(recorder.seen, QStringList{u"busy"_s}) << "built without a worker";

    workers.release();
    EXPECT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, (QStringList{u"busy"_s, u"result"_s}));
}

// The unit is closed while its document waits for a worker; the document is finished after the
// close, and must not be published.
TEST(PdfCreationBloc, ClosingWhileBuildingPublishesNothingMore) {
    HeldWorkers workers;
    auto unit = makeUnit<PdfCreationBloc>();
    test::StateRecorder<PdfCreationBloc> recorder(*unit, label);
    // Watches the unit after its owner is gone: it becomes null only once the unit has really been
    // destroyed.
    QPointer<PdfCreationBloc> alive(unit.get());
    unit->onCreateFromText(u"Ein Absatz, der oft wiederholt wird.\n"_s.repeated(200));
    ASSERT_TRUE(recorder.waitForAtLeast(1));
    // Comes before the release, which fixes the order: the worker cannot build the document until
    // the unit has been closed.
    unit.reset();
    workers.release();
    // The unit stays alive until its handler has ended, so this wait also covers the building of
    // the document.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000)) << "the unit was never deleted";
    EXPECT_EQ(recorder.seen, QStringList{u"busy"_s});
}

// ---- Bad input ----

struct BadInputCase {
    const char* name;
    Queue queue;
    // A part of the message; it is looked for both in the published error and in the log.
    QString error;
};

class PdfCreationBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(PdfCreationBadInput, EndsTheEventWithTheErrorLoggedAndHandlesTheNextOne) {
    test::LogCapture capture;
    const auto states = run(
        [](PdfCreationBloc& unit) {
            GetParam().queue(unit);
            // A harmless event queued right behind the bad one, to show that the failure does not
            // stop the queue.
            unit.onCreateFromText(u"Danach"_s);
        },
        2);
    QStringList seen;
    for (const auto& s : states) {
        seen.append(label(s));
    }
    ASSERT_EQ(seen, (QStringList{u"busy"_s, u"exception"_s, u"busy"_s, u"result"_s}));
    EXPECT_EQ(states[1]->requestId, states[0]->requestId) << "the failure names its request";
    EXPECT_NE(states[1]->requestId, states[3]->requestId);
    ASSERT_TRUE(states[1]->error);
    // Status 0 marks an error that did not come from an HTTP answer.
    EXPECT_EQ(states[1]->error->statusCode(), 0);
    // The message is optional. A missing one becomes an empty text, which fails the check instead
    // of throwing.
    EXPECT_TRUE(states[1]->error->message().value_or(QString()).contains(GetParam().error))
        << states[1]->error->toString().toStdString();

    // A failure writes two severe lines, first the error and then the stack trace. The other
    // levels are left out, so the successful second event adds nothing here.
    const QStringList severe = [&] {
        QStringList lines;
        for (const LogRecord& r : capture.records()) {
            if (r.level == LogLevel::Severe) {
                lines.append(r.message);
            }
        }
        return lines;
    }();
    ASSERT_EQ(severe.size(), 2) << severe.join(u'\n').toStdString();
    EXPECT_TRUE(severe[0].startsWith(u"Error: "_s) && severe[0].contains(GetParam().error)) << severe[0].toStdString();
    EXPECT_TRUE(severe[1].startsWith(u"Stacktrace: \n"_s));
    EXPECT_TRUE(PdfDocument(*states[3]->value).text().contains(u"Danach"_s));
}

// Keeps the beginning, so the bytes still start like a JPEG, but ends after 120 bytes, long before
// the picture is complete.
QByteArray truncatedJpeg() {
    return encode(solid(300, 200), "JPEG").left(120);
}

// Builds one record whose second field holds 80 lines. The line breaks stand inside quotes and so
// do not end the row. The space between the margins is 841.89 - 2 * 56.69 = 728.51 points, so the
// row could only fit with lines of about 9 points or less.
QString tallCell() {
    QStringList lines;
    for (int i = 0; i < 80; ++i) {
        lines.append(u"Zeile"_s);
    }
    return u"1,\""_s + lines.join(u"\r\n"_s) + u"\",x"_s;
}

INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationBadInput,
    ::testing::Values(BadInputCase{"ImageTheCodecCannotRead",
                                   [](PdfCreationBloc& u) { u.onCreateFromImage("GIF89a but not really an image"); },
                                   u"the image could not be decoded"_s},
                      BadInputCase{"NoImageBytes", [](PdfCreationBloc& u) { u.onCreateFromImage({}); },
                                   u"the image could not be decoded"_s},
                      BadInputCase{"TruncatedJpeg", [](PdfCreationBloc& u) { u.onCreateFromImage(truncatedJpeg()); },
                                   u"the image could not be decoded"_s},
                      BadInputCase{"CsvWithoutRowsAndTitles",
                                   [](PdfCreationBloc& u) { u.onCreateFromCsv({}, u"Leer"_s, {}); },
                                   u"no rows and no column titles"_s},
                      BadInputCase{"ThousandColumns",
                                   [](PdfCreationBloc& u) {
                                       QStringList cells;
                                       for (int i = 0; i < 1000; ++i) {
                                           cells.append(u"Wert %1"_s.arg(i));
                                       }
                                       u.onCreateFromCsv(cells.join(u','), u"Breit"_s, {});
                                   },
                                   u"1000 columns do not fit across a page"_s},
                      BadInputCase{"TableRowHigherThanAPage",
                                   [](PdfCreationBloc& u) {
                                       u.onCreateFromCsv(tallCell(), u"Hoch"_s, {u"A"_s, u"B"_s, u"C"_s});
                                   },
                                   u"higher than a page"_s}),
    test::CaseName());

TEST(PdfCreationBloc, EmptyAndBinaryTextsStillMakeDocuments) {
    // The text kind has no failure of its own: an empty text is one empty paragraph.
    EXPECT_EQ(PdfDocument(create([](PdfCreationBloc& u) { u.onCreateFromText({}); })).check().exitCode, 0);
    // The explicit length keeps the zero bytes; without it the text would end at the first one and
    // be empty.
    const QString binary = QString::fromLatin1(QByteArray("\x00\x01\x02\xff\xfe\x7f\x1b[0m\x00", 12));
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromText(binary); }));
    // The reader's check ends with exit code 0 only for a well-formed document, so control
    // characters must not break the file's structure.
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
}

// ---- Text documents ----

struct FontCase {
    const char* name;
    bool monospace;
    // The end of the expected font name.
    QString font;
};

class PdfCreationTextFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(PdfCreationTextFonts, A4PageWithTheBuiltInFontEmbeddedAndGermanText) {
    // Umlauts, ß and the euro sign show that the embedded font maps characters outside ASCII back
    // to text; the blank line adds an empty paragraph.
    const QString text = u"Grüße aus Köln\n\nÄpfel, Öl und Übermaß kosten 5 €; ß bleibt ß."_s;
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromText(text, GetParam().monospace); }));
    const auto check = pdf.check();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(pdf.pageCount(), 1);
    const QSizeF size = pdf.pageSize(1);
    EXPECT_NEAR(size.width(), kPageWidth, 0.01);
    EXPECT_NEAR(size.height(), kPageHeight, 0.01);

    // The listing starts with two heading lines, which mid(2) drops, and the filter removes blank
    // lines. What remains is one line per font.
    const QStringList fonts = pdf.fonts().split(u'\n').mid(2).filter(QRegularExpression(u"\\S"_s));
    ASSERT_EQ(fonts.size(), 1) << pdf.fonts().toStdString();
    const QStringList columns = fonts[0].split(u' ', Qt::SkipEmptyParts);
    // Compares only the end, because the name of an embedded subset has a tag in front of it. This
    // also tells the two fonts apart, since "DejaVuSansMono" does not end in "DejaVuSans".
    EXPECT_TRUE(columns[0].endsWith(GetParam().font)) << fonts[0].toStdString();
    EXPECT_TRUE(fonts[0].contains(u"TrueType"_s)) << fonts[0].toStdString();
    // Counted from the end, because the type column before it can consist of several words and
    // would shift an index counted from the front.
    EXPECT_EQ(columns[columns.size() - 5], u"yes"_s) << "not embedded: " << fonts[0].toStdString();

    const QString shown = pdf.text();
    EXPECT_TRUE(shown.contains(u"Grüße aus Köln"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Übermaß kosten 5 €"_s)) << shown.toStdString();
}

// What German and Western European texts are written in: printable ASCII and Latin-1 (without
// the soft hyphen, which prints only at a line break), what Windows-1252 adds, and the capital
// sharp s.
QString westernEuropeanRepertoire() {
    QString letters;
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        letters += QChar(c);
    }
    for (char16_t c = 0xA1; c <= 0xFF; ++c) {
        if (c != 0xAD) {
            letters += QChar(c);
        }
    }
    return letters + u"„“”‚‘’–—€…ŒœŠšŽžŸ•‹›†‡‰ƒˆ˜™ẞ"_s;
}

TEST_P(PdfCreationTextFonts, CoverGermanAndWesternEuropeanLetters) {
    const QString letters = westernEuropeanRepertoire();
    QString missing;
    const QRawFont font = QRawFont::fromFont(
        pdfLayoutFont(pdfFontFamily(GetParam().monospace ? PdfFont::Monospaced : PdfFont::Proportional), 12));
    for (const QChar c : letters) {
        if (!font.supportsCharacter(c)) {
            missing += c;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "no glyph for: " << missing.toStdString();

    // In groups, so that the lines break between them.
    QString text;
    for (qsizetype at = 0; at < letters.size(); at += 16) {
        text += letters.mid(at, 16) + u' ';
    }
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromText(text, GetParam().monospace); }));
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QString copied = pdf.text();
    QString lost;
    for (const QChar c : letters) {
        if (!copied.contains(c)) {
            lost += c;
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << "not copied out: " << lost.toStdString() << " from " << copied.toStdString();
}

INSTANTIATE_TEST_SUITE_P(All, PdfCreationTextFonts,
                         ::testing::Values(FontCase{"Proportional", false, u"DejaVuSans"_s},
                                           FontCase{"Monospaced", true, u"NotoSansMono"_s}),
                         test::CaseName());

TEST(PdfCreationBloc, TextParagraphsAreJustifiedWithFiveMillimetresBelow) {
    // Six repetitions make the paragraph run over several lines, which the checks for justified
    // lines need.
    const QString first =
        u"Dies ist ein langer Absatz mit vielen Wörtern, damit er über mehrere Zeilen läuft. "_s.repeated(6);
    const QString text = first.trimmed() + u"\nZweiter Absatz\n\nVierter Absatz"_s;
    const QList<PdfWord> words = PdfDocument(create([&](PdfCreationBloc& u) { u.onCreateFromText(text); })).words();
    ASSERT_FALSE(words.isEmpty());

    // The keys are tenths of a point, so words of one line share a key despite tiny differences. A
    // QMap keeps its keys sorted, which puts the lines in order from top to bottom.
    QMap<int, QList<PdfWord>> lines; // by rounded top
    for (const PdfWord& w : words) {
        lines[qRound(w.box.top() * 10)].append(w);
    }
    const QList<int> tops = lines.keys();
    ASSERT_GE(tops.size(), 5);
    for (int top : tops) {
        EXPECT_NEAR(lines[top].first().box.left(), kMargin, 0.6) << lines[top].first().text.toStdString();
    }
    EXPECT_GE(words.first().box.top(), kMargin - 1);
    EXPECT_LT(words.first().box.top(), kMargin + 6);

    // Lines of the long paragraph end at the right margin, except its last one.
    const int second = tops.indexOf(qRound(
        std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == u"Zweiter"_s; })->box.top() *
        10));
    // At least three lines come before the second paragraph. The last of them is not justified, so
    // two or more full lines remain for the loop.
    ASSERT_GE(second, 3);
    for (int i = 0; i + 1 < second; ++i) {
        EXPECT_NEAR(lines[tops[i]].last().box.right(), kRightEdge, 1.0) << "line " << i;
    }
    // The last line of a justified paragraph keeps its natural width and must end at least 20
    // points short of the margin.
    EXPECT_LT(lines[tops[second - 1]].last().box.right(), kRightEdge - 20);

    // The distance between two lines inside one paragraph, turned from tenths back into points.
    const double pitch = (tops[1] - tops[0]) / 10.0;
    // From the last line of a paragraph to the next paragraph it is one line plus the 14.17 points
    // of spacing.
    EXPECT_NEAR((tops[second] - tops[second - 1]) / 10.0, pitch + kParagraphSpacing, 0.3);
    // The empty third paragraph takes a line and its spacing.
    EXPECT_NEAR((tops[second + 1] - tops[second]) / 10.0, 2 * (pitch + kParagraphSpacing), 0.3);
}

TEST(PdfCreationBloc, LongTextFlowsOverPagesInsideTheMarginsWithoutPageNumbers) {
    // Without digits in the text, any digit found on a page would have to be a page number.
    const QString text = u"Zeile mit Text ohne Ziffern\n"_s.repeated(120);
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromText(text); }));
    ASSERT_GE(pdf.pageCount(), 3);
    const QList<PdfWord> words = pdf.words();
    // Every line has five words, so 600 words in all show that nothing is lost or doubled at a
    // page break.
    EXPECT_EQ(words.size(), 120 * 5);
    for (int page = 1; page <= pdf.pageCount(); ++page) {
        const QList<PdfWord> onPage = wordsOnPage(words, page);
        ASSERT_FALSE(onPage.isEmpty()) << "page " << page;
        // Each page has to start its text at the same height as the first one.
        EXPECT_NEAR(onPage.first().box.top(), words.first().box.top(), 0.2) << "page " << page;
        for (const PdfWord& w : onPage) {
            EXPECT_LE(w.box.bottom(), kPageHeight - kMargin + 0.5);
            EXPECT_FALSE(w.text.contains(QRegularExpression(u"\\d"_s)))
                << "page " << page << ": " << w.text.toStdString();
        }
    }
}

// ---- Image documents ----

struct ImageCase {
    const char* name;
    QByteArray bytes;
    QSize pixels;
    // Expected when the picture is wider than high; a square one goes on a portrait page.
    bool landscape;
    QString encoding; // as pdfimages lists it
};

class PdfCreationImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PdfCreationImages, OnePageFittedAndCentredInsideTheMargins) {
    const ImageCase& c = GetParam();
    const QByteArray bytes = create([&](PdfCreationBloc& u) { u.onCreateFromImage(c.bytes); });
    const PdfDocument pdf(bytes);
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    ASSERT_EQ(pdf.pageCount(), 1);
    const QSizeF page = pdf.pageSize(1);
    const QSizeF expectedPage = c.landscape ? QSizeF(kPageHeight, kPageWidth) : QSizeF(kPageWidth, kPageHeight);
    EXPECT_NEAR(page.width(), expectedPage.width(), 0.01);
    EXPECT_NEAR(page.height(), expectedPage.height(), 0.01);

    // Again two heading lines come first and are dropped; one line per embedded image remains.
    const QStringList images = pdf.imageList().split(u'\n').mid(2).filter(QRegularExpression(u"\\S"_s));
    ASSERT_EQ(images.size(), 1) << pdf.imageList().toStdString();
    const QStringList columns = images[0].split(u' ', Qt::SkipEmptyParts);
    // Counted from 0, column 3 is the width, 4 the height and 8 the encoding.
    EXPECT_EQ(columns[3], QString::number(c.pixels.width()));
    EXPECT_EQ(columns[4], QString::number(c.pixels.height()));
    EXPECT_EQ(columns[8], c.encoding) << images[0].toStdString();
    if (c.encoding == u"jpeg"_s) {
        // Searches the document for the complete original bytes, which would not be found if the
        // picture had been encoded again.
        EXPECT_TRUE(bytes.contains(c.bytes)) << "the JPEG was not embedded as it is";
    }

    // Rendered at 72 dpi a pixel is a point.
    const QRect ink = inkBox(pdf.render(1, 72));
    const QSizeF area = expectedPage - QSizeF(2 * kMargin, 2 * kMargin);
    // The smaller ratio makes the picture fit both ways. For 2000 by 1000 on a landscape page the
    // area is 728.51 by 481.90, the ratios are 0.364 and 0.482, and the picture is shown at 728.5
    // by 364.3 points. Ratios above 1 enlarge: 60 by 90 grows about eightfold.
    const double scale = std::min(area.width() / c.pixels.width(), area.height() / c.pixels.height());
    const QSizeF shown = QSizeF(c.pixels) * scale;
    EXPECT_NEAR(ink.width(), shown.width(), 2);
    EXPECT_NEAR(ink.height(), shown.height(), 2);
    // The rectangle's centre is a pixel index, and the middle of a pixel lies half a point further
    // on.
    EXPECT_NEAR(ink.center().x() + 0.5, expectedPage.width() / 2, 1.5);
    EXPECT_NEAR(ink.center().y() + 0.5, expectedPage.height() / 2, 1.5);
}

// JPEG data stays JPEG, whether progressive or grey, while PNG and BMP pictures are listed as
// plain images. The sizes cover wide, square and tall pictures and one that must be scaled up.
INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationImages,
    ::testing::Values(
        ImageCase{"WidePngIsLandscape", encode(solid(2000, 1000), "PNG"), {2000, 1000}, true, u"image"_s},
        ImageCase{"SquareJpegIsPortrait", encode(solid(1000, 1000), "JPEG"), {1000, 1000}, false, u"jpeg"_s},
        ImageCase{"SmallTallJpegIsScaledUp", encode(solid(60, 90), "JPEG"), {60, 90}, false, u"jpeg"_s},
        ImageCase{"ProgressiveJpegStaysJpeg", encode(solid(900, 300), "JPEG", true), {900, 300}, true, u"jpeg"_s},
        ImageCase{"GreyJpeg",
                  encode(solid(300, 200).convertToFormat(QImage::Format_Grayscale8), "JPEG"),
                  {300, 200},
                  true,
                  u"jpeg"_s},
        ImageCase{"TallBmp", encode(solid(100, 300), "BMP"), {100, 300}, false, u"image"_s}),
    test::CaseName());

struct LosslessCase {
    const char* name;
    // The format of the source picture; whether it has an alpha channel decides if a mask is
    // expected in the document.
    QImage::Format format;
};

class PdfCreationLossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(PdfCreationLossless, ImagesOtherThanJpegKeepEveryPixel) {
    // A width of 61 is no multiple of four, so a grey row of 61 bytes is padded to 64 in a QImage.
    // Code that took the padding for pixels would shift the rows and fail here.
    const QImage source = noise(61, 47, GetParam().format);
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromImage(encode(source, "PNG")); }));
    // Places the extracted files beside the document. The program appends a running number to this
    // prefix, such as -000 for the first image.
    const QString prefix = QFileInfo(pdf.path()).dir().filePath(u"extracted"_s);
    ASSERT_EQ(test::runProgram(u"pdfimages"_s, {u"-png"_s, pdf.path(), prefix}).exitCode, 0);
    const QImage colour(prefix + u"-000.png"_s);
    ASSERT_EQ(colour.size(), source.size());
    const bool alpha = source.hasAlphaChannel();
    // A PDF stores transparency as a separate grey image, which is extracted second. Its grey
    // value at a pixel is that pixel's alpha.
    const QImage mask = alpha ? QImage(prefix + u"-001.png"_s) : QImage();
    const QImage expected = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (!alpha || qAlpha(want) > 0) { // a codec may clear what cannot be seen
                // Leaves out the top byte, because the extracted colour image carries no alpha of
                // its own.
                ASSERT_EQ(colour.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << ',' << y;
            }
            if (alpha) {
                ASSERT_EQ(qGray(mask.pixel(x, y)), qAlpha(want)) << x << ',' << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, PdfCreationLossless,
                         ::testing::Values(LosslessCase{"Rgb", QImage::Format_RGB32},
                                           LosslessCase{"Grey", QImage::Format_Grayscale8},
                                           LosslessCase{"WithAlpha", QImage::Format_ARGB32}),
                         test::CaseName());

// Stored quadrants: red, green on top; blue, yellow below. The rows give what the viewer sees.
struct OrientationCase {
    const char* name;
    // The EXIF value, from 1 to 8; from 5 on, width and height are exchanged.
    int orientation;
    const char* seen; // top-left, top-right, bottom-left, bottom-right
};

class PdfCreationExifOrientation : public ::testing::TestWithParam<OrientationCase> {};

// Names the pure colour with the smallest sum of channel differences. JPEG compression and
// rendering alter the colours a little, so an exact comparison would fail.
char nearest(QRgb pixel) {
    const std::pair<char, QColor> colours[] = {{'R', Qt::red}, {'G', Qt::green}, {'B', Qt::blue}, {'Y', Qt::yellow}};
    char best = '?';
    // Larger than any possible distance, which is at most 3 * 255 = 765, so the first colour
    // always replaces the question mark.
    int bestDistance = 1 << 30;
    for (const auto& [name, colour] : colours) {
        const int d = std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
                      std::abs(qBlue(pixel) - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

TEST_P(PdfCreationExifOrientation, PhotoStandsAsItsOrientationSays) {
    QImage stored(160, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Four quadrants of 80 by 40 pixels in different colours, so each of the eight
            // orientations gives a different arrangement.
            stored.setPixelColor(x, y, y < 40 ? (x < 80 ? Qt::red : Qt::green) : (x < 80 ? Qt::blue : Qt::yellow));
        }
    }
    const QByteArray jpeg = withExifOrientation(encode(stored, "JPEG"), GetParam().orientation);
    const QByteArray bytes = create([&](PdfCreationBloc& u) { u.onCreateFromImage(jpeg); });
    // The picture must be turned by the way it is placed on the page, with its bytes left as they
    // were.
    EXPECT_TRUE(bytes.contains(jpeg)) << "the JPEG was not embedded as it is";
    const PdfDocument pdf(bytes);
    EXPECT_EQ(pdf.check().exitCode, 0);
    // Orientations 5 to 8 include a quarter turn, so the stored 160 by 80 picture stands upright
    // and needs a portrait page.
    const bool turned = GetParam().orientation >= 5;
    const QSizeF page = pdf.pageSize(1);
    EXPECT_EQ(page.width() > page.height(), !turned) << "page " << page.width() << 'x' << page.height();

    const QImage rendered = pdf.render(1, 36);
    const QRect ink = inkBox(rendered);
    EXPECT_EQ(ink.width() > ink.height(), !turned);
    // A quarter of the way in from each edge is the middle of a quadrant, as far as possible from
    // the blurred borders between the colours.
    const int dx = ink.width() / 4;
    const int dy = ink.height() / 4;
    // Reads top-left, top-right, bottom-left and bottom-right, the same order as the expected
    // text.
    const QString seen = QString(QChar::fromLatin1(nearest(rendered.pixel(ink.left() + dx, ink.top() + dy)))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.right() - dx, ink.top() + dy))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.left() + dx, ink.bottom() - dy))) +
                         QChar::fromLatin1(nearest(rendered.pixel(ink.right() - dx, ink.bottom() - dy)));
    EXPECT_EQ(seen, QString::fromLatin1(GetParam().seen));
}

// For value 6 the stored picture is turned clockwise: the left column, red above blue, becomes the
// top row read as blue, red, and the right column becomes the bottom row read as yellow, green.
// That gives BRYG.
INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationExifOrientation,
    ::testing::Values(OrientationCase{"Upright", 1, "RGBY"}, OrientationCase{"Mirrored", 2, "GRYB"},
                      OrientationCase{"UpsideDown", 3, "YBGR"}, OrientationCase{"MirroredUpsideDown", 4, "BYRG"},
                      OrientationCase{"Transposed", 5, "RBGY"}, OrientationCase{"TurnedClockwise", 6, "BRYG"},
                      OrientationCase{"Transversed", 7, "YGBR"}, OrientationCase{"TurnedAnticlockwise", 8, "GYRB"}),
    test::CaseName());

// ---- CSV reading ----

struct CsvCase {
    const char* name;
    QString csv;
    QStringList titles;
    // The first row is the heading row, followed by the rows of the CSV.
    QList<QStringList> table;
};

// A row ends only at CR LF outside quotes, so a lone CR or LF stays in its cell. A doubled quote
// inside a quoted field stands for one quote. An empty line becomes a row with one empty cell,
// while a CR LF at the very end adds no row. A field whose closing quote is missing runs to the
// end of the input.
class PdfCreationCsvTable : public ::testing::TestWithParam<CsvCase> {};

TEST_P(PdfCreationCsvTable, ReadsRowsAndCells) {
    EXPECT_EQ(csvTableRows(GetParam().csv, GetParam().titles), GetParam().table);
}

const QStringList kJournalTitles{u"Betrag in Euro"_s, u"Beschreibung"_s, u"Zeit"_s};

// An unquoted number with a point or an exponent gets two decimals: 1e2 becomes 100.00, .5 becomes
// 0.50, and 1.005 becomes 1.00 because its binary value lies just below. Plain digits such as 0815
// and +3 stay as written, and so do quoted numbers. The word null gives an empty cell, quoted or
// not. Without titles the heading row consists of empty cells, three for a first row of three
// fields.
INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationCsvTable,
    ::testing::Values(
        CsvCase{"FractionGetsTwoDecimals",
                u"-0.5,Druck,2022-04-01"_s,
                kJournalTitles,
                {kJournalTitles, {u"-0.50"_s, u"Druck"_s, u"2022-04-01"_s}}},
        CsvCase{"NoTitlesGiveEmptyHeadings",
                u"1,a,b\r\n2,c"_s,
                {},
                {{{}, {}, {}}, {u"1"_s, u"a"_s, u"b"_s}, {u"2"_s, u"c"_s}}},
        CsvCase{"NullIsEmpty", u"null,\"null\",nullable"_s, {u"A"_s}, {{u"A"_s}, {{}, {}, u"nullable"_s}}},
        CsvCase{"NumbersOtherwiseAsWritten",
                u"0815,12,+3,1e2,.5,7.,1.005,12.50"_s,
                {u"A"_s},
                {{u"A"_s}, {u"0815"_s, u"12"_s, u"+3"_s, u"100.00"_s, u"0.50"_s, u"7.00"_s, u"1.00"_s, u"12.50"_s}}},
        CsvCase{"QuotedNumberIsText", u"\"-0.5\",\"a,b\""_s, {u"A"_s}, {{u"A"_s}, {u"-0.5"_s, u"a,b"_s}}},
        CsvCase{"QuotesLineBreaksAndEmptyFields",
                u"\"Sag \"\"Hallo\"\"\",\"eins\r\nzwei\",,\r\n\r\nletzte\r\n"_s,
                {u"A"_s},
                {{u"A"_s}, {u"Sag \"Hallo\""_s, u"eins\r\nzwei"_s, {}, {}}, {QString()}, {u"letzte"_s}}},
        CsvCase{"OnlyCrLfEndsARow", u"a\nb,c\rd"_s, {u"A"_s}, {{u"A"_s}, {u"a\nb"_s, u"c\rd"_s}}},
        CsvCase{"MalformedQuotesAreTolerated",
                u"ab\"c,\"x\"y,\"offen"_s,
                {u"A"_s},
                {{u"A"_s}, {u"ab\"c"_s, u"xy"_s, u"offen"_s}}},
        CsvCase{"TitlesWithoutRows", QString(), kJournalTitles, {kJournalTitles}}),
    test::CaseName());

TEST(PdfCreationBloc, JournalCsvReadsBackEveryField) {
    const QList<Transaction> journal{
        {-50, u"Druck, farbig"_s, false, 0, u"2022-04-01 10:00:00"_s},
        {1250, u"Sag \"Danke\""_s, true, 3, u"2022-04-02"_s},
        {5, u"Zwei\r\nZeilen"_s, false, 0, u"gestern, spät"_s},
        {-123456, u"Grüße ß €"_s, false, 0, QString()},
        // Descriptions that a reader of numbers would change.
        {-10, u"1.5"_s, false, 0, u"null"_s},
        {-20, u"null"_s, false, 0, u"1e2"_s},
        {-30, u"-0.5"_s, false, 0, u"7."_s},
        {-40, u"Zeile\reins"_s, false, 0, u"x"_s},
    };
    const QList<QStringList> table = csvTableRows(journalToCsv(journal), kJournalTitles, journalTextColumns());
    ASSERT_EQ(table.size(), journal.size() + 1);
    for (qsizetype i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(table[i + 1],
                  (QStringList{centsText(journal[i].value), journal[i].description, journal[i].timestamp}));
    }
}

// ---- CSV documents ----

QString journalCsv(int rows) {
    QList<Transaction> journal;
    for (int i = 1; i <= rows; ++i) {
        // The running number in the description lets a test find a lost or repeated row. The day
        // is 1 + i % 28, so it stays between 1 and 28 for any number of rows.
        journal.append({-(i * 7), u"Buchung %1, Druck"_s.arg(i), false, 0, u"2022-04-%1 10:00"_s.arg(1 + i % 28)});
    }
    return journalToCsv(journal);
}

TEST(PdfCreationBloc, CsvDocumentHasTitleAsHeadingAndOutlineThenTheTable) {
    // The first row needs its amount filled up to -0.50, and the null in the second must leave an
    // empty cell.
    const QString csv = u"-0.5,Druck,2022-04-01\r\n12.5,null,2022-04-02"_s;
    const PdfDocument pdf(
        create([&](PdfCreationBloc& u) { u.onCreateFromCsv(csv, u"Journal März 2024"_s, kJournalTitles); }));
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSize(1).width(), kPageWidth, 0.01);
    // The space after the name is needed, as "DejaVuSans" alone would also match the monospaced
    // font.
    EXPECT_TRUE(pdf.fonts().contains(u"DejaVuSans "_s)) << pdf.fonts().toStdString();

    const QStringList lines = pdf.text().split(u'\n').filter(QRegularExpression(u"\\S"_s));
    ASSERT_GE(lines.size(), 4) << pdf.text().toStdString();
    // simplified() reduces the gaps between columns to single spaces, so the comparison does not
    // depend on column widths.
    EXPECT_EQ(lines[0].simplified(), u"Journal März 2024"_s);
    EXPECT_EQ(lines[1].simplified(), u"Betrag in Euro Beschreibung Zeit"_s);
    EXPECT_EQ(lines[2].simplified(), u"-0.50 Druck 2022-04-01"_s);
    // Only two words remain, because the cell between them is empty.
    EXPECT_EQ(lines[3].simplified(), u"12.50 2022-04-02"_s);

    const QString outline = pdf.outlineJson();
    EXPECT_TRUE(outline.contains(u"\"title\": \"Journal März 2024\""_s)) << outline.toStdString();
    // The outline entry must lead to page 1, where the heading stands.
    EXPECT_TRUE(outline.contains(u"\"destpageposfrom1\": 1"_s)) << outline.toStdString();
}

struct JournalTextCase {
    const char* name;
    QString description;
    QStringList shown; // the lines of the table's data row, from pdftotext
};

class PdfCreationJournalTexts : public ::testing::TestWithParam<JournalTextCase> {};

// The journal export: the amount is a number, the description and the time are texts.
TEST_P(PdfCreationJournalTexts, DescriptionsShowAsWritten) {
    const QList<Transaction> journal{{-150, GetParam().description, false, 0, u"2024-03-01 10:00"_s}};
    const PdfDocument pdf(create([&](PdfCreationBloc& u) {
        u.onCreateFromCsv(journalToCsv(journal), u"Journal"_s, kJournalTitles, journalTextColumns());
    }));
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    QStringList lines = pdf.text().split(u'\n').filter(QRegularExpression(u"\\S"_s));
    ASSERT_GE(lines.size(), 2 + GetParam().shown.size()) << pdf.text().toStdString();
    lines = lines.mid(2, GetParam().shown.size());
    for (QString& line : lines) {
        line = line.simplified();
    }
    EXPECT_EQ(lines, GetParam().shown) << pdf.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    All, PdfCreationJournalTexts,
    ::testing::Values(
        JournalTextCase{"Decimal", u"1.5"_s, {u"-1.50 1.5 2024-03-01 10:00"_s}},
        JournalTextCase{"Null", u"null"_s, {u"-1.50 null 2024-03-01 10:00"_s}},
        JournalTextCase{"Exponent", u"1e2"_s, {u"-1.50 1e2 2024-03-01 10:00"_s}},
        JournalTextCase{"CarriageReturn", u"Zeile\reins"_s, {u"-1.50 Zeile 2024-03-01 10:00"_s, u"eins"_s}},
        JournalTextCase{"WindowsLineEnd", u"Zeile\r\nzwei"_s, {u"-1.50 Zeile 2024-03-01 10:00"_s, u"zwei"_s}}),
    test::CaseName());

TEST(PdfCreationBloc, CsvPagesRepeatTheHeadingRowAndShowTheirNumberBottomRight) {
    const PdfDocument pdf(
        create([](PdfCreationBloc& u) { u.onCreateFromCsv(journalCsv(150), u"Journal"_s, kJournalTitles); }));
    EXPECT_EQ(pdf.check().exitCode, 0);
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 3);
    const QList<PdfWord> words = pdf.words();
    // The booking numbers in the order they are read from the pages, collected over the whole
    // document.
    QList<int> bookings;
    for (int page = 1; page <= pages; ++page) {
        const QList<PdfWord> onPage = wordsOnPage(words, page);
        ASSERT_FALSE(onPage.isEmpty());
        EXPECT_TRUE(
            std::any_of(onPage.begin(), onPage.end(), [](const PdfWord& w) { return w.text == u"Beschreibung"_s; }))
            << "no heading row on page " << page;
        // The word whose box reaches furthest down must be the page number, so no table row may
        // come below it.
        const auto lowest = std::max_element(onPage.begin(), onPage.end(), [](const PdfWord& a, const PdfWord& b) {
            return a.box.bottom() < b.box.bottom();
        });
        EXPECT_EQ(lowest->text, QString::number(page));
        EXPECT_NEAR(lowest->box.right(), kRightEdge, 1.0);
        EXPECT_LE(lowest->box.bottom(), kPageHeight - kMargin + 0.5);
        // Together with the check above, this keeps the number within the last 6 points over the
        // bottom margin.
        EXPECT_GT(lowest->box.bottom(), kPageHeight - kMargin - 6);
        for (qsizetype i = 0; i + 1 < onPage.size(); ++i) {
            if (onPage[i].text == u"Buchung"_s) {
                // The word after "Buchung" is the number with the comma of the description, such
                // as "17,", so the last character is dropped before the conversion.
                bookings.append(onPage[i + 1].text.chopped(1).toInt());
            }
        }
    }
    QList<int> all(150);
    std::iota(all.begin(), all.end(), 1);
    // Compares with 1 to 150 in order, which finds missing, doubled and misplaced rows alike.
    EXPECT_EQ(bookings, all) << "rows lost or repeated across pages";
}

TEST(PdfCreationBloc, LongCellsWrapInsideTheirColumn) {
    // A single cell of 150 words between two short ones, far too long for one line of its column.
    const QString csv = u"1,"_s + u"Wort "_s.repeated(150) + u",Ende"_s;
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromCsv(csv, u"Breit"_s, kJournalTitles); }));
    const QList<PdfWord> words = pdf.words();
    // Every word must still be there, so text that does not fit on a line has to wrap and may not
    // be cut off.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == u"Wort"_s; }), 150);
    for (const PdfWord& w : words) {
        // Half a point of tolerance allows for rounding in the word boxes; beyond that a word
        // would stick out into the margin.
        EXPECT_GE(w.box.left(), kMargin - 0.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), kRightEdge + 0.5) << w.text.toStdString();
    }
}

TEST(PdfCreationBloc, TitleLongerThanAPageFlowsOverPagesAboveTheirNumbers) {
    QStringList title;
    for (int i = 1; i <= 300; ++i) {
        title.append(u"Titel%1"_s.arg(i));
    }
    const PdfDocument pdf(create(
        [&](PdfCreationBloc& u) { u.onCreateFromCsv(u"-0.5,Druck,2022-04-01"_s, title.join(u' '), kJournalTitles); }));
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 2);
    const QList<PdfWord> words = pdf.words();
    QStringList titleWords;
    for (int page = 1; page <= pages; ++page) {
        QList<PdfWord> onPage = wordsOnPage(words, page);
        ASSERT_FALSE(onPage.isEmpty()) << "page " << page;
        const auto number = std::max_element(onPage.begin(), onPage.end(), [](const PdfWord& a, const PdfWord& b) {
            return a.box.bottom() < b.box.bottom();
        });
        EXPECT_EQ(number->text, QString::number(page));
        const QRectF numberBox = number->box;
        onPage.erase(number);
        for (const PdfWord& w : onPage) {
            EXPECT_LT(w.box.bottom(), numberBox.top()) << w.text.toStdString() << " on page " << page;
            EXPECT_GE(w.box.top(), kMargin - 1) << w.text.toStdString() << " on page " << page;
            if (w.text.startsWith(u"Titel"_s)) {
                titleWords.append(w.text);
            }
        }
    }
    EXPECT_EQ(titleWords, title) << "title words lost or out of order";
    const QList<PdfWord> last = wordsOnPage(words, pages);
    const auto heading = std::find_if(last.begin(), last.end(), [](const PdfWord& w) { return w.text == u"Zeit"_s; });
    ASSERT_NE(heading, last.end()) << "the table does not follow the title";
    const auto lastTitleWord =
        std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == title.last(); });
    ASSERT_NE(lastTitleWord, words.end());
    EXPECT_TRUE(lastTitleWord->page < pages || lastTitleWord->box.bottom() < heading->box.top());
    EXPECT_TRUE(pdf.outlineJson().contains(u"\"destpageposfrom1\": 1"_s));
}

// Columns too narrow for a few characters in the cell size: the type is set smaller, and every
// number of four digits keeps to one line of its column.
TEST(PdfCreationBloc, ManyColumnsAreSetSmallerToShowAFewCharactersEach) {
    QStringList rows;
    QStringList cells;
    for (int row = 0; row < 3; ++row) {
        QStringList line;
        for (int column = 0; column < 18; ++column) {
            line.append(QString::number(1000 + 100 * row + column));
        }
        cells += line;
        rows.append(line.join(u','));
    }
    const PdfDocument pdf(create([&](PdfCreationBloc& u) { u.onCreateFromCsv(rows.join(u"\r\n"_s), u"Breit"_s, {}); }));
    EXPECT_EQ(pdf.check().exitCode, 0) << pdf.check().out.toStdString();
    const QList<PdfWord> words = pdf.words();
    QStringList shown;
    for (const PdfWord& w : words) {
        EXPECT_GE(w.box.left(), kMargin - 0.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), kRightEdge + 0.5) << w.text.toStdString();
        if (w.text.size() == 4 && w.text != u"Breit"_s) {
            shown.append(w.text);
            EXPECT_LT(w.box.height(), 10.0) << "not set smaller: " << w.text.toStdString();
        }
    }
    EXPECT_EQ(shown, cells);
}

} // namespace
} // namespace quirevo
