#include "pdf_creation_bloc.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "csv_document.h"
#include "image_document.h"
#include "pdf_fonts.h"
#include "text_document.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

struct BuildOutcome {
    QByteArray pdf;
    // Null when the build succeeded; otherwise pdf stays empty.
    std::exception_ptr error;
};

// Runs `build` on the thread pool; its error is rethrown here, as it was thrown.
QCoro::Task<QByteArray> buildOffThread(std::function<QByteArray()> build) {
    QFuture<BuildOutcome> future = QtConcurrent::run([build = std::move(build)] {
        BuildOutcome outcome;
        try {
            outcome.pdf = build();
        } catch (...) {
            // Carried as a plain value, because QtConcurrent would deliver an exception not
            // derived from QException as QUnhandledException and its own type would be hidden.
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    BuildOutcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    // A member of a local is not moved implicitly, so without std::move the whole document would
    // be copied.
    co_return std::move(outcome.pdf);
}

} // namespace

PdfCreationBloc::PdfCreationBloc()
    : LogicUnit(u"PdfCreationBloc"_s, PdfCreationState::init(),
                {.event = UnitLog::Event::PrefixedQueued,
                 .eventLevel = LogLevel::Finer,
                 .transition = UnitLog::Transition::State,
                 .transitionLevel = LogLevel::Finer}) {
    logStarted(LogLevel::Fine);
}

quint64 PdfCreationBloc::onCreateFromText(const QString& text, bool monospace) {
    // Incremented before use, so the first request gets 1 and 0 remains the mark of the initial
    // state.
    add(CreateFromText{text, monospace, false, ++m_lastRequestId});
    return m_lastRequestId;
}

quint64 PdfCreationBloc::onCreateFromImage(const QByteArray& bytes) {
    add(CreateFromImage{bytes, true, ++m_lastRequestId});
    return m_lastRequestId;
}

quint64 PdfCreationBloc::onCreateFromCsv(const QString& csv, const QString& title, const QStringList& titles,
                                         const QList<int>& textColumns) {
    add(CreateFromCsv{csv, title, titles, textColumns, false, ++m_lastRequestId});
    return m_lastRequestId;
}

void PdfCreationBloc::onError(const QString& error, const QString& stackTrace) {
    log().severe(u"Error: "_s + error);
    log().severe(u"Stacktrace: \n"_s + stackTrace);
}

QCoro::Task<> PdfCreationBloc::handle(PdfCreationEvent event) {
    const quint64 requestId = std::visit([](const auto& e) { return e.requestId; }, event);
    const auto withId = [requestId](PdfCreationState::Ptr state) {
        auto named = std::make_shared<PdfCreationState>(*state);
        named->requestId = requestId;
        return PdfCreationState::Ptr(std::move(named));
    };
    publish(withId(PdfCreationState::busy()));
    std::function<QByteArray()> build;
    // Fonts are registered here, on the application's thread; the building only uses them.
    if (auto* text = std::get_if<CreateFromText>(&event)) {
        const QString family = pdfFontFamily(text->monospace ? PdfFont::Monospaced : PdfFont::Proportional);
        build = [content = std::move(text->text), family] { return buildTextDocument(content, family); };
    } else if (auto* image = std::get_if<CreateFromImage>(&event)) {
        build = [bytes = std::move(image->bytes), logger = log()] { return buildImageDocument(bytes, logger); };
    } else {
        const QString family = pdfFontFamily(PdfFont::Proportional);
        build = [table = std::move(std::get<CreateFromCsv>(event)), family] {
            return buildCsvDocument(table.csv, table.title, table.titles, family, 0, table.textColumns);
        };
    }
    QByteArray pdf;
    try {
        pdf = co_await buildOffThread(std::move(build));
    } catch (...) {
        // Said, not swallowed: whoever asked learns that this request will bring no document.
        const QString error = describe(std::current_exception());
        onError(error, currentStackTrace());
        publish(withId(PdfCreationState::exception(ApiException(0, error))));
        co_return;
    }
    publish(withId(PdfCreationState::result(std::make_shared<const QByteArray>(std::move(pdf)))));
}

} // namespace quirevo
