// The part of quirevo_pdf that needs Qt's GUI part: texts and tables (fonts) and images other
// than JPEG (decoding), made by the program's own PDF creation unit.
#include <QGuiApplication>
#include <memory>
#include <optional>

#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_creation/text_decoding.h"
#include "pdf_request.h"

using namespace Qt::StringLiterals;

namespace quirevo {

namespace {

// The file as text, read as the program reads it; nullopt (with a message) when it is empty or
// not a text.
std::optional<QString> readText(const QString& name, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        fail(name + u": the file is empty"_s);
        return std::nullopt;
    }
    std::optional<QString> text = decodeTextFile(bytes);
    if (!text) {
        fail(name + u": not a text file (binary content)"_s);
    }
    return text;
}

void configureLogging() {
    const QString name = qEnvironmentVariable("QUIREVO_LOG");
    if (const std::optional<LogLevel> level = parseLogLevel(name); level && !name.isEmpty()) {
        logging::configure(*level, std::make_shared<StderrLogSink>());
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int quirevoPdfMakeDocument(int argc, char** argv, const PdfRequest& request) {
    // Images need no fonts, so no GUI platform; text and tables need one, and any display will do.
    std::unique_ptr<QCoreApplication> app;
    if (request.kind == "image"_L1) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    configureLogging();

    auto unit = makeUnit<PdfCreationBloc>();
    unit->listen(app.get(), [&](const PdfCreationState::Ptr& state) {
        if (state->isResult) {
            QCoreApplication::exit(writeOutput(request, *state->value) ? 0 : 1);
        } else if (state->isException) {
            fail(request.inputName() + u": "_s +
                 (state->error ? state->error->message().value_or(QString()) : QString()));
            QCoreApplication::exit(1);
        }
    });

    if (request.kind == "image"_L1) {
        unit->onCreateFromImage(request.bytes);
    } else {
        // An empty table file may still get its heading row from --titles.
        const bool emptyTable = request.kind == "csv"_L1 && request.bytes.isEmpty();
        const std::optional<QString> text =
            emptyTable ? std::optional(QString()) : readText(request.inputName(), request.bytes);
        if (!text) {
            return 1;
        }
        if (request.kind == "text"_L1) {
            unit->onCreateFromText(*text, request.monospace);
        } else {
            unit->onCreateFromCsv(*text, *request.title, request.titles);
        }
    }
    return app->exec();
}

} // namespace quirevo
