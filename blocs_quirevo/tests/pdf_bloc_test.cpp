#include <gtest/gtest.h>

#include "fake_backend.h"
#include "log_capture.h"
#include "pdf_download/pdf_bloc.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

// "busy []", "result [7:4, 7:0]" (job id and bytes held per entry)
QString label(const PdfState::Ptr& s) {
    QStringList entries;
    for (const PdfFile& pdf : *s->value) {
        entries.append(u"%1:%2"_s.arg(pdf.id).arg(pdf.file.size()));
    }
    const QString list = u'[' + entries.join(u", ") + u']';
    if (s->isBusy) {
        return u"busy "_s + list;
    }
    if (s->isException) {
        return u"exception "_s + s->error->toString() + u' ' + list;
    }
    return (s->isResult ? u"result "_s : u"init "_s) + list;
}

class PdfBlocTest : public ::testing::Test {
protected:
    // Hands over the key that a later request carries in its X-Api-Key header. It publishes no
    // state, so a recording begins with the first download's busy.
    PdfBlocTest() { bloc->onStart(u"dG9r"_s); }

    FakeBackend backend;
    // The order of these members matters: the unit is built on the backend and the recorder on the
    // unit, and they are destroyed in reverse.
    UnitPtr<PdfBloc> bloc = makeUnit<PdfBloc>(backend);
    test::StateRecorder<PdfBloc> recorder{*bloc, label};
};

TEST_F(PdfBlocTest, InitialStateHoldsAnEmptyList) {
    ASSERT_TRUE(bloc->state()->value);
    EXPECT_TRUE(bloc->state()->value->isEmpty());
    EXPECT_EQ(bloc->state()->toString(),
              u"{isInit: true, isBusy: false, isResult: false, isException: false, pdfs: [], error: null}"_s);
}

TEST_F(PdfBlocTest, EveryDownloadAppendsAndOnlyTheNewestKeepsItsBytes) {
    backend.reply(200, "%PDF-A");
    bloc->onGetPdf(7);
    ASSERT_TRUE(recorder.waitFor(2));
    // Takes its own QByteArray. Qt shares the bytes between copies, so this one keeps them when
    // the unit later empties its entry.
    const QByteArray first = recorder.states.back()->value->last().file; // what a screen takes out

    backend.reply(200, "%PDF-BB");
    bloc->onGetPdf(7);
    backend.reply(200, "%PDF-CCC");
    bloc->onGetPdf(9);
    ASSERT_TRUE(recorder.waitFor(6));
    // The replies are 6, 7 and 8 bytes long. Each new result sets the size of the older entries to
    // 0, and the busy states carry an empty list.
    EXPECT_EQ(recorder.seen, QStringList({u"busy []"_s, u"result [7:6]"_s, u"busy []"_s, u"result [7:0, 7:7]"_s,
                                          u"busy []"_s, u"result [7:0, 7:0, 9:8]"_s}));
    EXPECT_EQ(recorder.states.back()->value->last().file, "%PDF-CCC");
    EXPECT_EQ(first, "%PDF-A") << "a document already taken stays intact";
    // Labels the stored second state again after two more downloads, so a list changed in place
    // would be noticed here.
    EXPECT_EQ(label(recorder.states[1]), u"result [7:6]"_s) << "the earlier result keeps its list";

    const ApiRequest& request = backend.lastRequest();
    EXPECT_EQ(request.method(), u"GET"_s);
    EXPECT_EQ(request.url().toString(), u"https://backend.test/api/v1/jobs/9/pdf"_s);
    EXPECT_EQ(request.headers(), (HeaderList{{u"Accept"_s, u"application/pdf"_s}, {u"X-Api-Key"_s, u"dG9r"_s}}));
}

TEST_F(PdfBlocTest, RefusedDownloadKeepsTheEntries) {
    backend.reply(200, "%PDF");
    bloc->onGetPdf(7);
    backend.reply(404, "not found");
    bloc->onGetPdf(8);
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen.mid(2),
              QStringList({u"busy []"_s, u"exception status code other than 200 received (404) []"_s}));
    // The exception state itself has an empty list; the entry is still found in the result
    // published before it.
    EXPECT_EQ(recorder.states[1]->value->size(), 1);
    EXPECT_EQ(recorder.states[1]->value->last().file, "%PDF");
}

TEST_F(PdfBlocTest, DroppedConnectionLeavesBusyWithStatusZero) {
    backend.failWith(u"Remote host closed the connection"_s);
    bloc->onGetPdf(7);
    backend.reply(200, "%PDF");
    bloc->onGetPdf(7);
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(
        recorder.seen,
        QStringList({u"busy []"_s, u"exception no answer from the service: Remote host closed the connection (0) []"_s,
                     u"busy []"_s, u"result [7:4]"_s}));
}

TEST_F(PdfBlocTest, LogLines) {
    // Created after the fixture has queued onStart(), yet the token event is among the captured
    // lines: this unit logs an event when it is handled, not when it is queued. The token itself
    // is masked.
    test::LogCapture capture;
    backend.reply(200, "%PDF");
    bloc->onGetPdf(7);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(capture.lines(),
              QStringList({u"FINE PdfBloc: Event: {token: ***}"_s, u"FINE PdfBloc: Event: {id: 7}"_s,
                           u"FINER PdfBloc: State: {isInit: false, isBusy: true, isResult: false, isException: false, "
                           "pdfs: [], error: null}"_s,
                           u"FINER PdfBloc: _getPdf: {method: GET, path: /jobs/7/pdf, query: null, backend: "
                           "{host: backend.test, basePath: /api/v1}}"_s,
                           u"FINER PdfBloc: _getPdf: 200"_s,
                           u"FINER PdfBloc: State: {isInit: false, isBusy: false, isResult: true, isException: false, "
                           "pdfs: [{file.length): 4, id: 7, name: null}], error: null}"_s}));
}

} // namespace
} // namespace quirevo
