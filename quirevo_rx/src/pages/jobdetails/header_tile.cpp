#include "header_tile.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "blocs/camera_bloc.h"
#include "cheaper_options.h"
#include "common/clock.h"
#include "common/saturating.h"
#include "console.h"
#include "heart_pin.h"
#include "job_lookup.h"
#include "job_options_draft.h"
#include "joblist/joblist_bloc.h"
#include "models/transaction.h"
#include "pages/joblist/job_texts.h"
#include "pages/printer_choice.h"
#include "pages/spending_guard.h"
#include "pdf_download/pdf_bloc.h"
#include "platform/plugin_registry.h"
#include "platform/qr_scanner.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using icons::Material;

namespace {

// Gives the failed scan as one line for the console. A platform error without a message is written
// with the word null, as in "PlatformException(code, null)"; a result that is no error gives an
// empty text.
QString scanErrorText(const QrScanResult& result) {
    if (const auto* platform = std::get_if<QrScanPlatformError>(&result)) {
        return u"PlatformException("_s + platform->code + u", "_s + platform->message.value_or(u"null"_s) + u")"_s;
    }
    if (const auto* format = std::get_if<QrScanFormatError>(&result)) {
        return u"FormatException: "_s + format->message;
    }
    if (const auto* other = std::get_if<QrScanOtherError>(&result)) {
        return other->description;
    }
    return {};
}

} // namespace

HeaderTile::HeaderTile(const AppScope& app, const SessionUnits& units, JobOptionsDraft& draft, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_draft(draft)
    , m_id(draft.jobId()) {
    setObjectName(u"headerTile"_s);
    m_stack = new QStackedLayout(this);

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 12, 8, 12);
    auto* top = new QHBoxLayout;
    top->addLayout(buildTexts(), 1);
    m_heart = new HeartPin(draft, app.themeBloc, m_content);
    top->addWidget(m_heart, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addLayout(buildPriceColumn());
    m_stack->addWidget(m_content);
    buildStates();
    listenToUnits();
}

// The title to edit, the date and how far the download is.
QVBoxLayout* HeaderTile::buildTexts() {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    buildTitleField();
    texts->addWidget(m_title);
    m_date = new QLabel(m_content);
    m_date->setObjectName(u"jobDate"_s);
    texts->addWidget(m_date);
    m_download = new QLabel(m_content);
    m_download->setObjectName(u"downloadState"_s);
    m_download->setVisible(m_app.platform != TargetPlatform::Ios);
    texts->addWidget(m_download);
    return texts;
}

void HeaderTile::buildTitleField() {
    m_title = new QLineEdit(m_content);
    m_title->setObjectName(u"jobTitle"_s);
    m_title->setAccessibleName(tr("Titel"));
    m_title->setFrame(false);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    QAction* edit = m_title->addAction(icons::material(Material::edit), QLineEdit::TrailingPosition);
    // The action's text names the pencil button that the field makes of it.
    edit->setText(tr("Titel ändern"));
    edit->setToolTip(edit->text());
    connect(edit, &QAction::triggered, m_title, [this] {
        m_title->setFocus();
        m_title->selectAll();
    });
    connect(m_title, &QLineEdit::returnPressed, this, &HeaderTile::submitTitle);
}

// The print button, the estimate of the credit left and the cheaper options.
QVBoxLayout* HeaderTile::buildPriceColumn() {
    auto* priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(4);
    m_print = new QPushButton(m_content);
    m_print->setObjectName(u"printJob"_s);
    m_print->setIcon(icons::material(Material::print));
    m_print->setEnabled(isMobile(m_app.platform));
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    priceColumn->addWidget(m_print, 0, Qt::AlignRight);
    m_estimate = new QLabel(m_content);
    m_estimate->setObjectName(u"creditEstimate"_s);
    m_estimate->setAlignment(Qt::AlignLeft);
    QFont estimateFont = m_estimate->font();
    estimateFont.setPointSizeF(estimateFont.pointSizeF() * 0.8);
    m_estimate->setFont(estimateFont);
    QPalette grey = m_estimate->palette();
    QColor text = grey.color(QPalette::WindowText);
    text.setAlphaF(0.54f);
    grey.setColor(QPalette::WindowText, text);
    m_estimate->setPalette(grey);
    priceColumn->addWidget(m_estimate, 0, Qt::AlignRight);
    priceColumn->addWidget(new CheaperOptions(m_draft, m_app.clock, m_content), 0, Qt::AlignRight);
    return priceColumn;
}

// What stands in for the job: the progress indicator, or nothing once the job is gone.
void HeaderTile::buildStates() {
    m_progress = new QWidget(this);
    auto* centre = new QVBoxLayout(m_progress);
    centre->addWidget(new BusyIndicator(m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_missing = new QWidget(this);
    m_missing->setObjectName(u"jobMissing"_s);
    m_stack->addWidget(m_missing);
}

void HeaderTile::listenToUnits() {
    draw(m_units.joblist.state());
    m_units.joblist.listen(this, [this](const JoblistState::Ptr& state) { draw(state); });
    connect(&m_draft, &JobOptionsDraft::changed, this, [this] {
        if (m_job) {
            m_job = m_draft.job();
            drawJob();
        }
    });
    drawDownload(m_units.pdf.state());
    m_units.pdf.listen(this, [this](const PdfState::Ptr& state) { drawDownload(state); });
    auto takeCredit = [this](const UserState::Ptr& state) {
        if (state->isResult && state->value) {
            m_credit = state->value->credit;
            drawCredit();
        }
    };
    takeCredit(m_units.user.state());
    m_units.user.listen(this, takeCredit);
}

HeaderTile::~HeaderTile() = default;

// A credit of 500 and a price of 300 leave 200, shown as new credit of 2.00 €. A credit of 100
// leaves -200, shown as 2.00 € missing. A remainder of exactly 0 takes the second text.
QString HeaderTile::creditEstimate(qint64 creditCents, qint64 priceCents) {
    const qint64 left = saturating::minus(creditCents, priceCents);
    if (left > 0) {
        return tr("Neues Guthaben vmtl.: %1 €").arg(centsText(left));
    }
    // The sign is turned by a saturating subtraction, since the lowest qint64 has no positive
    // counterpart and a plain minus would overflow.
    return tr("Fehlendes Guthaben vmtl.: %1 €").arg(centsText(saturating::minus(0, left)));
}

QString HeaderTile::downloadText(const PdfState& state, qint64 id) {
    if (state.isBusy) {
        return tr("Am Herunterladen...");
    }
    if (state.isException) {
        return tr("Fehler beim Download der PDF: %1").arg(state.error ? state.error->toString() : QString());
    }
    // The initial state passes this check along with results. If it carries no value yet, the line
    // reads "Nicht heruntergeladen".
    if (!state.isResult && !state.isInit) {
        return {};
    }
    const bool downloaded = state.value && std::any_of(state.value->begin(), state.value->end(),
                                                       [id](const PdfFile& f) { return f.id == id; });
    return downloaded ? tr("Heruntergeladen") : tr("Nicht heruntergeladen");
}

void HeaderTile::draw(const JoblistState::Ptr& state) {
    if (!state->isResult) {
        // While the list is fetched again the job shown so far stays, so that a title being
        // edited is not lost on every poll.
        if (m_stack->currentWidget() != m_content) {
            m_stack->setCurrentWidget(m_progress);
        }
        return;
    }
    const Job* job = findJob(*state, m_id);
    if (!job) {
        // With m_job empty, a submitted title is ignored and drawCredit() clears its line.
        m_job.reset();
        m_stack->setCurrentWidget(m_missing);
        return;
    }
    // The list entry merely proves that the job exists. Showing that entry instead would drop
    // edits that so far are only in the draft.
    m_job = m_draft.job();
    drawJob();
    m_stack->setCurrentWidget(m_content);
}

// Requires m_job to be set; both callers make sure of that first.
void HeaderTile::drawJob() {
    const Job& job = *m_job;
    // Text being typed is left alone: the title is rewritten only if the field has lost the focus
    // or holds no unsubmitted change.
    if (!(m_title->hasFocus() && m_title->isModified())) {
        m_title->setText(jobTitle(job));
        m_title->setModified(false);
        // setText() leaves the cursor at the end, which would scroll a long title so that its
        // beginning is cut off.
        m_title->setCursorPosition(0);
    }
    m_date->setText(jobDateText(job.timestamp));
    // The estimate depends on the time as well as on the options, so it is worked out anew at each
    // redraw.
    const QString price = centsText(job.priceEstimation(m_app.clock.now())) + u" €"_s;
    m_print->setText(price);
    m_print->setAccessibleName(tr("Drucken für %1").arg(price));
    drawCredit();
}

void HeaderTile::drawDownload(const PdfState::Ptr& state) {
    m_download->setText(downloadText(*state, m_id));
}

void HeaderTile::drawCredit() {
    // Job and credit arrive independently. Whichever comes second fills the line.
    if (!m_credit || !m_job) {
        m_estimate->clear();
        return;
    }
    m_estimate->setText(creditEstimate(*m_credit, m_job->priceEstimation(m_app.clock.now())));
}

void HeaderTile::submitTitle() {
    if (!m_job) {
        return;
    }
    const QString text = m_title->text();
    const QString displayname = m_draft.options().displayname.value_or(QString());
    // The field keeps the focus after Return. Unless the text counts as unmodified, drawJob()
    // would go on treating it as unfinished typing and not update it.
    m_title->setModified(false);
    std::optional<QString> name;
    // With the file name "a.pdf" and the display name "Thesis", entering "a.pdf" stores an empty
    // display name, "Thesis" changes nothing, and "Draft" is stored as the new name.
    if (m_job->info && text == m_job->info->filename) {
        // The file name is what shows without a display name: clearing it says the same for good.
        if (!displayname.isEmpty()) {
            name = QString();
        }
    } else if (text != displayname) {
        name = text;
    }
    if (name) {
        m_draft.edit([name](JobOptions& o) { o.displayname = *name; });
    }
}

QCoro::Task<> HeaderTile::print() {
    QPointer self(this);
    JoblistBloc& jobs = m_units.joblist;
    const qint64 id = m_id;
    const qint64 price = m_job ? m_job->priceEstimation(m_app.clock.now()) : 0;
    const bool allowed = co_await spending_guard::allowPrint(this, m_app, m_units, price);
    if (!self || !allowed) {
        co_return;
    }
    std::optional<QString> deviceId;
    bool typed = m_app.cameraBloc.state()->cameraDisabled;
    if (!typed) {
        // Whatever the code holds is taken as the printer: no check of its form here.
        QrScanner* scanner = m_app.plugins.find<QrScanner>();
        // GCC 12: see docs/logic_units.md, coroutine checklist (co_await inside ?:).
        QrScanResult result = QrScanNoCamera{u"no QR scanner on this system"_s};
        if (scanner) {
            result = co_await scanner->scan();
        }
        if (!self) {
            co_return;
        }
        if (const auto* scanned = std::get_if<QrScanText>(&result)) {
            deviceId = scanned->text;
        } else if (std::holds_alternative<QrScanNoCamera>(result)) {
            typed = true; // as with the camera switched off
        } else {
            writeConsole(u"MetaTile: "_s + scanErrorText(result));
            showSnackBar(this, m_app.clock, tr("Es wurde kein Drucker ausgewählt"), 4s);
            co_return;
        }
    }
    if (typed) {
        deviceId = co_await selectPrinterDialog(this);
        if (!self) {
            co_return;
        }
    }
    if (!deviceId || deviceId->isEmpty()) {
        co_return;
    }
    jobs.onPrintById(*deviceId, id);
    emit printed();
}

} // namespace quirevo
