#include "diagnostics_page.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QVBoxLayout>

#include "blocs/host_check_bloc.h"
#include "common/logger.h"
#include "models/backend.h"
#include "models/exchange_log.h"
#include "platform/target_platform.h"
#include "widgets/page_frame.h"

namespace quirevo {

using namespace Qt::StringLiterals;

// The exchanges of the log, newest first.
class ExchangeTableModel final : public QAbstractTableModel {
public:
    ExchangeTableModel(const ExchangeLog* log, QObject* parent)
        : QAbstractTableModel(parent)
        , m_log(log) {
        if (m_log) {
            connect(m_log, &ExchangeLog::added, this, [this] {
                // The newest exchange is row 0, so an addition moves every row already shown. The
                // reset makes the view read them all again, and it also drops the table's
                // selection.
                beginResetModel();
                endResetModel();
            });
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent asks for the children of a cell, and a flat table has none. A null log
        // gives no rows, so the view has no index to pass to data(), which uses m_log without a
        // check.
        return parent.isValid() || !m_log ? 0 : static_cast<int>(m_log->entries().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        if (role == Qt::AccessibleDescriptionRole) {
            return heading(index.column());
        }
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
            return {};
        }
        const auto& entries = m_log->entries();
        const Exchange& e = entries[entries.size() - 1 - static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return e.time.toString(u"HH:mm:ss"_s);
        case 1:
            return e.method;
        case 2:
            return e.path;
        case 3:
            return e.status == 0 ? DiagnosticsPage::tr("keine Antwort") : QString::number(e.status);
        case 4:
            return DiagnosticsPage::tr("%1 ms").arg(e.milliseconds);
        default:
            return DiagnosticsPage::tr("%1 B").arg(e.bytes);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        return heading(section);
    }

private:
    static QString heading(int section) {
        const QString titles[] = {DiagnosticsPage::tr("Zeit"),  DiagnosticsPage::tr("Methode"),
                                  DiagnosticsPage::tr("Pfad"),  DiagnosticsPage::tr("Status"),
                                  DiagnosticsPage::tr("Dauer"), DiagnosticsPage::tr("Größe")};
        return section >= 0 && section < 6 ? titles[section] : QString();
    }

    const ExchangeLog* m_log;
};

namespace {

// kLevels and kLevelNames run in parallel, and the index of the combo box selects from both. A
// level added or moved in one needs the same change in the other.
constexpr LogLevel kLevels[] = {LogLevel::Off,  LogLevel::Severe, LogLevel::Warning, LogLevel::Info,
                                LogLevel::Fine, LogLevel::Finer,  LogLevel::Finest};
constexpr const char* kLevelNames[] = {"off", "severe", "warning", "info", "fine", "finer", "finest"};

QLabel* addLabel(QVBoxLayout* column, QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    column->addWidget(label);
    return label;
}

QLabel* addHeading(QVBoxLayout* column, QWidget* parent, const QString& text) {
    auto* heading = new QLabel(text, parent);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addSpacing(8);
    column->addWidget(heading);
    return heading;
}

} // namespace

DiagnosticsPage::DiagnosticsPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units) {
    setObjectName(u"page:/settings/diagnostics"_s);
    const PageFrame frame = buildPageFrame(this, tr("Diagnose"));
    QVBoxLayout* column = frame.column;
    column->setContentsMargins(16, 8, 16, 16);

    addHeading(column, frame.content, tr("Programm"));
    m_program = addLabel(column, frame.content, u"diagnosticsProgram"_s);
    m_program->setText(
        tr("Orbel Quirevo %1 auf %2 (%3)")
            .arg(QStringLiteral(QUIREVO_VERSION), targetPlatformName(app.platform), QSysInfo::prettyProductName()));

    addHeading(column, frame.content, tr("Dienste"));
    m_service = addLabel(column, frame.content, u"diagnosticsService"_s);
    m_web = addLabel(column, frame.content, u"diagnosticsWeb"_s);
    m_serviceCheck = check(m_units.service, m_service, tr("Druckservice"));
    m_webCheck = check(&m_units.webHost, m_web, tr("Webseite"));

    addHeading(column, frame.content, tr("Protokollstufe"));
    m_level = new QComboBox(frame.content);
    m_level->setObjectName(u"diagnosticsLogLevel"_s);
    m_level->setAccessibleName(tr("Protokollstufe"));
    for (const char* name : kLevelNames) {
        m_level->addItem(QLatin1StringView(name));
    }
    const auto current = std::find(std::begin(kLevels), std::end(kLevels), logging::threshold());
    m_level->setCurrentIndex(current == std::end(kLevels) ? 0 : static_cast<int>(current - std::begin(kLevels)));
    connect(m_level, &QComboBox::activated, this, &DiagnosticsPage::chooseLevel);
    column->addWidget(m_level, 0, Qt::AlignLeft);

    addHeading(column, frame.content, tr("Letzte Anfragen"));
    m_model = new ExchangeTableModel(m_units.exchanges, this);
    m_table = new QTableView(frame.content);
    m_table->setObjectName(u"diagnosticsExchanges"_s);
    m_table->setAccessibleName(tr("Letzte Anfragen"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setMinimumHeight(240);
    // The button in the headers' corner selects every row; it shows no text of its own.
    if (auto* corner = m_table->findChild<QAbstractButton*>()) {
        corner->setAccessibleName(tr("Alle auswählen"));
    }
    column->addWidget(m_table, 1);

    auto* copy = new QPushButton(tr("Für den Support kopieren"), frame.content);
    copy->setObjectName(u"diagnosticsCopy"_s);
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(report()); });
    column->addWidget(copy, 0, Qt::AlignRight);
}

DiagnosticsPage::~DiagnosticsPage() = default;

UnitPtr<HostCheckBloc> DiagnosticsPage::check(Backend* backend, QLabel* label, const QString& role) {
    if (!backend) {
        label->setText(tr("%1: kein Dienst").arg(role));
        return nullptr;
    }
    const QString host = role + u' ' + backend->host();
    auto draw = [label, host](const HostCheckState::Ptr& state) {
        if (state->isAnswered) {
            label->setText(tr("%1: antwortet (%2, %3 ms)").arg(host).arg(state->status).arg(state->milliseconds));
        } else if (state->isSilent) {
            label->setText(tr("%1: antwortet nicht").arg(host));
        } else {
            label->setText(tr("%1: wird geprüft …").arg(host));
        }
    };
    UnitPtr<HostCheckBloc> unit = makeUnit<HostCheckBloc>(*backend);
    draw(unit->state());
    unit->listen(label, draw);
    unit->onCheck();
    return unit;
}

void DiagnosticsPage::chooseLevel(int index) {
    // activated comes only from a user's choice of an entry, so the index lies between 0 and 6.
    const LogLevel level = kLevels[index];
    if (level == LogLevel::Off) {
        logging::configure(LogLevel::Off, nullptr);
    } else {
        // Passes a sink along with the level, so that logging can start even if it was configured
        // without one before, as the branch for Off does.
        logging::configure(level, std::make_shared<StderrLogSink>());
    }
}

QString DiagnosticsPage::report() const {
    // The labels are copied as they stand: a host whose check is still running appears with "wird
    // geprüft …".
    QStringList lines{tr("Programm: %1").arg(m_program->text()), m_service->text(), m_web->text(),
                      tr("Protokollstufe: %1").arg(m_level->currentText()), tr("Letzte Anfragen:")};
    if (m_units.exchanges) {
        // Follows the order of the log, oldest first, which is the reverse of the table.
        for (const Exchange& exchange : m_units.exchanges->entries()) {
            lines.append(exchange.toText());
        }
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace quirevo
