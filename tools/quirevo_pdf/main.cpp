// quirevo_pdf: turns a text, an image or a CSV table into a PDF document with the program's own
// PDF creation unit, for scripts and for comparing whole runs with other tools.
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>
#include <memory>
#include <optional>

#include "pdf_creation/pdf_creation_bloc.h"

using namespace Qt::StringLiterals;
using namespace quirevo;

namespace {

constexpr const char* kUsage = "usage: quirevo_pdf text IN.txt OUT.pdf [--monospace]\n"
                               "       quirevo_pdf image IN OUT.pdf\n"
                               "       quirevo_pdf csv IN.csv OUT.pdf --title TITLE [--titles A,B,C]\n"
                               "CSV rows end with CR LF. QUIREVO_LOG=fine (or finer, finest) logs to standard error.\n";

struct Request {
    QString kind;
    QString input;
    QString output;
    bool monospace = false;
    std::optional<QString> title;
    QStringList titles;
};

void fail(const QString& message) {
    std::fputs(("quirevo_pdf: "_L1 + message + u'\n').toLocal8Bit().constData(), stderr);
}

std::optional<Request> parse(const QStringList& args) {
    if (args.size() < 3) {
        return std::nullopt;
    }
    Request r;
    r.kind = args[0];
    r.input = args[1];
    r.output = args[2];
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (r.kind == "text"_L1 && arg == "--monospace"_L1) {
            r.monospace = true;
        } else if (r.kind == "csv"_L1 && arg == "--title"_L1 && i + 1 < args.size()) {
            r.title = args[++i];
        } else if (r.kind == "csv"_L1 && arg == "--titles"_L1 && i + 1 < args.size()) {
            r.titles = args[++i].split(u',');
        } else {
            return std::nullopt;
        }
    }
    const bool known = r.kind == "text"_L1 || r.kind == "image"_L1 || (r.kind == "csv"_L1 && r.title);
    return known ? std::optional(r) : std::nullopt;
}

// The file as text; nullopt (with a message) when it is empty or not UTF-8 text.
std::optional<QString> readText(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        fail(path + u": the file is empty"_s);
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.contains('\0')) {
        fail(path + u": not a UTF-8 text file (binary content)"_s);
        return std::nullopt;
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

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    const std::optional<Request> request = parse(args);
    if (!request) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QFile in(request->input);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(request->input + u": cannot read: "_s + in.errorString());
        return 1;
    }
    const QByteArray bytes = in.readAll();
    in.close();

    // Images need no fonts, so no GUI platform; text and tables need one, and any display will do.
    std::unique_ptr<QCoreApplication> app;
    if (request->kind == "image"_L1) {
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
            QSaveFile out(request->output);
            if (!out.open(QIODevice::WriteOnly) || out.write(*state->value) != state->value->size() || !out.commit()) {
                fail(request->output + u": cannot write: "_s + out.errorString());
                QCoreApplication::exit(1);
                return;
            }
            QCoreApplication::exit(0);
        } else if (state->isException) {
            fail(request->input + u": "_s + (state->error ? state->error->message().value_or(QString()) : QString()));
            QCoreApplication::exit(1);
        }
    });

    if (request->kind == "image"_L1) {
        unit->onCreateFromImage(bytes);
    } else {
        // An empty table file may still get its heading row from --titles.
        const bool emptyTable = request->kind == "csv"_L1 && bytes.isEmpty();
        const std::optional<QString> text = emptyTable ? std::optional(QString()) : readText(request->input, bytes);
        if (!text) {
            return 1;
        }
        if (request->kind == "text"_L1) {
            unit->onCreateFromText(*text, request->monospace);
        } else {
            unit->onCreateFromCsv(*text, *request->title, request->titles);
        }
    }
    return app->exec();
}
