#include "joboption_switches.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "job_options_draft.h"
#include "joblist/joblist_bloc.h"
#include "option_dialogs.h"
#include "option_row.h"
#include "widgets/busy_indicator.h"
#include "widgets/divider.h"
#include "widgets/icon_button.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using icons::Material;

namespace {

// These are the values for which arrangeNup() has a drawing; with more than one page, another
// number yields its unknown kind.
constexpr int kNupChoices[] = {1, 2, 4};
constexpr auto kMessageTime = 4s;

} // namespace

JoboptionSwitches::JoboptionSwitches(const AppScope& app, JoblistBloc& jobs, JobOptionsDraft& draft, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_jobs(jobs)
    , m_draft(draft) {
    setObjectName(u"joboptionSwitches"_s);
    QVBoxLayout* rows = buildFrame();
    buildColourRows();
    buildCopiesRows();
    buildPageRows();
    rows->addStretch();

    fill();
    draw(m_jobs.state());
    m_jobs.listen(this, [this](const JoblistState::Ptr& state) { draw(state); });
    connect(&m_draft, &JobOptionsDraft::changed, this, &JoboptionSwitches::fill);
}

QVBoxLayout* JoboptionSwitches::buildFrame() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A change is on its way: the rows stay usable, a small mark says so.
    m_busy = new BusyIndicator(this);
    m_busy->setFixedSize(20, 20);
    m_busy->setAccessibleName(tr("Lädt"));
    m_busy->hide();
    outer->addWidget(m_busy, 0, Qt::AlignRight);
    m_stack = new QStackedLayout;
    outer->addLayout(m_stack);

    m_rows = new QWidget(this);
    m_rows->setObjectName(u"optionRows"_s);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_stack->addWidget(m_rows);
    m_empty = new QWidget(this);
    m_stack->addWidget(m_empty);
    return rows;
}

// Colour, duplex and A3.
void JoboptionSwitches::buildColourRows() {
    std::tie(m_colourRow, m_colour) = addSwitchRow(u"color"_s, tr("Farbe"), Material::palette, &JobOptions::color);

    m_duplex = new QComboBox;
    m_duplex->setObjectName(u"duplexChoice"_s);
    m_duplex->setAccessibleName(tr("Duplex"));
    m_duplex->addItems({tr("Aus"), tr("Lange Kante"), tr("Kurze Kante")});
    m_duplexRow = addRow(u"duplexRow"_s, tr("Duplex"), std::nullopt, m_duplex);
    connect(m_duplex, &QComboBox::activated, this,
            [this](int index) { change([index](JobOptions& o) { o.duplex = index; }); });
    connect(m_duplexRow, &OptionRow::tapped, m_duplex, &QComboBox::showPopup);
    m_duplexDivider = addDivider();

    m_a3 = addSwitchRow(u"a3"_s, tr("A3"), Material::sheet, &JobOptions::a3).second;
    addDivider();
}

// The number of copies and whether they are collated.
void JoboptionSwitches::buildCopiesRows() {
    auto* copiesGroup = new QWidget;
    copiesGroup->setFixedWidth(100);
    auto* copiesLine = new QHBoxLayout(copiesGroup);
    copiesLine->setContentsMargins(0, 0, 0, 0);
    copiesLine->setSpacing(0);
    m_copiesDown = makeIconButton(copiesGroup, u"copiesDown"_s, icons::material(Material::arrowDown), 24,
                                  tr("Eine Kopie weniger"));
    m_copies = new QLabel(copiesGroup);
    m_copies->setObjectName(u"copiesCount"_s);
    m_copies->setAlignment(Qt::AlignCenter);
    m_copiesUp =
        makeIconButton(copiesGroup, u"copiesUp"_s, icons::material(Material::arrowUp), 24, tr("Eine Kopie mehr"));
    copiesLine->addWidget(m_copiesDown);
    copiesLine->addWidget(m_copies, 1);
    copiesLine->addWidget(m_copiesUp);
    OptionRow* copiesRow = addRow(u"copiesRow"_s, tr("Anzahl Kopien"), Material::lines, copiesGroup);
    connect(m_copiesDown, &QToolButton::clicked, this, &JoboptionSwitches::lowerCopies);
    connect(m_copiesUp, &QToolButton::clicked, this, &JoboptionSwitches::raiseCopies);
    connect(copiesRow, &OptionRow::tapped, this, [this] { editCopies(); });

    std::tie(m_collateRow, m_collate) =
        addSwitchRow(u"collate"_s, tr("Gleiche Seiten zusammenstellen"), std::nullopt, &JobOptions::collate);
    addDivider();
}

// Page range, pages per sheet and the paper feed.
void JoboptionSwitches::buildPageRows() {
    m_range = new QLabel;
    m_range->setObjectName(u"rangeText"_s);
    OptionRow* rangeRow = addRow(u"rangeRow"_s, tr("Seitenbereich"), std::nullopt, m_range);
    connect(rangeRow, &OptionRow::tapped, this, [this] { editRange(); });
    addDivider();

    m_nup = new QComboBox;
    m_nup->setObjectName(u"nupChoice"_s);
    m_nup->setAccessibleName(tr("Seiten pro Blatt"));
    for (int nup : kNupChoices) {
        m_nup->addItem(QString::number(nup), nup);
    }
    m_nupRow = addRow(u"nupRow"_s, tr("Seiten pro Blatt"), std::nullopt, m_nup);
    connect(m_nup, &QComboBox::activated, this, [this](int index) {
        const int nup = m_nup->itemData(index).toInt();
        change([nup](JobOptions& o) { o.nup = nup; });
    });
    connect(m_nupRow, &OptionRow::tapped, m_nup, &QComboBox::showPopup);

    m_bypass = addSwitchRow(u"bypass"_s, tr("Seiteneinzug (Bypass)"), std::nullopt, &JobOptions::bypass).second;
}

JoboptionSwitches::~JoboptionSwitches() = default;

QString JoboptionSwitches::rangeErrorText() {
    return tr("Der angegebene Seitenbereich ist falsch formatiert oder liegt außerhalb des Seitenbereichs");
}

// Rows and dividers are appended in call order, so the order of the calls in the constructor is
// the order on screen.
OptionRow* JoboptionSwitches::addRow(const QString& name, const QString& label, std::optional<icons::Material> icon,
                                     QWidget* control) {
    auto* row = new OptionRow(label, icon, control, m_rows);
    row->setObjectName(name);
    m_rows->layout()->addWidget(row);
    return row;
}

std::pair<OptionRow*, QCheckBox*> JoboptionSwitches::addSwitchRow(const QString& name, const QString& label,
                                                                  std::optional<icons::Material> icon,
                                                                  std::optional<bool> JobOptions::*option) {
    auto* box = new QCheckBox;
    box->setObjectName(name + u"Switch"_s);
    box->setAccessibleName(label);
    OptionRow* row = addRow(name + u"Row"_s, label, icon, box);
    connect(box, &QCheckBox::toggled, this,
            [this, option](bool on) { change([on, option](JobOptions& o) { o.*option = on; }); });
    connect(row, &OptionRow::tapped, box, &QCheckBox::toggle);
    return {row, box};
}

QWidget* JoboptionSwitches::addDivider() {
    auto* holder = new QWidget(m_rows);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(10, 0, 0, 0);
    line->addWidget(new Divider(Qt::Horizontal, holder));
    m_rows->layout()->addWidget(holder);
    return holder;
}

// Reacts to a state of the job list. Busy and initial states touch just the busy mark and leave
// the page shown before in place; a failure shows the blank page, and a usable state refills the
// rows and brings them back.
void JoboptionSwitches::draw(const JoblistState::Ptr& state) {
    m_busy->setVisible(state->isBusy);
    if (state->isBusy || state->isInit) {
        return;
    }
    if (state->isException || state->error) {
        m_stack->setCurrentWidget(m_empty);
        // Status 400 is taken as a refused page range and gets a message, after which the list is
        // fetched again. Other failures show the blank page without a message from here.
        if (state->error && state->error->statusCode() == 400) {
            SnackBar* snack = showSnackBar(this, m_app.clock, rangeErrorText(), 2s);
            // Tied to the unit, not to this list: the fetch happens even when the screen has closed meanwhile.
            connect(snack, &SnackBar::dismissed, &m_jobs, [jobs = &m_jobs] { jobs->onRefresh(); });
        }
        return;
    }
    fill();
    m_stack->setCurrentWidget(m_rows);
}

// Writes the draft's job into the controls and hides rows that have no effect for it. Missing
// options fall back to defaults: one copy, one page per sheet, switches off and duplex "Aus".
void JoboptionSwitches::fill() {
    const Job job = m_draft.job();
    const JobInfo info = job.info.value_or(JobInfo{});
    // The draft's job() fills in the options before returning, so this optional has a value.
    const JobOptions& options = *job.options;
    const int copies = options.copies.value_or(1);
    // Counts printed pages over all copies: one page in 2 copies gives 2 and shows the duplex and
    // per-sheet rows, one page in one copy hides them. An unknown page count is 0 and hides them
    // too. The cast keeps a large product from overflowing int.
    const bool severalPages = static_cast<qint64>(info.pagecount.value_or(0)) * copies > 1;
    m_colourRow->setVisible(info.colored.value_or(0) > 0);
    m_duplexRow->setVisible(severalPages);
    m_duplexDivider->setVisible(severalPages);
    m_collateRow->setVisible(copies > 1);
    m_nupRow->setVisible(severalPages);
    m_copiesDown->setVisible(copies >= 2);

    // Without the blockers, setChecked() would emit toggled and put the shown value into the draft
    // as if the user had chosen it. They last until the method ends. The two combo boxes need
    // none, since they are wired to activated.
    const QSignalBlocker blockColour(m_colour);
    const QSignalBlocker blockA3(m_a3);
    const QSignalBlocker blockCollate(m_collate);
    const QSignalBlocker blockBypass(m_bypass);
    m_colour->setChecked(options.color.value_or(false));
    // Keeps an unexpected value within the three items: 5 selects index 2, -1 selects 0.
    m_duplex->setCurrentIndex(std::clamp(options.duplex.value_or(0), 0, 2));
    m_a3->setChecked(options.a3.value_or(false));
    m_copies->setText(QString::number(copies));
    m_collate->setChecked(options.collate.value_or(false));
    const QString range = options.range.value_or(QString());
    m_range->setText(range.isEmpty() ? tr("Alle") : range);
    // A value outside the choices, such as 3, makes findData() return -1, which leaves the box
    // without a selection rather than showing a wrong number.
    m_nup->setCurrentIndex(m_nup->findData(options.nup.value_or(1)));
    m_bypass->setChecked(options.bypass.value_or(false));
}

void JoboptionSwitches::change(const std::function<void(JobOptions&)>& edit) {
    // The change shows at once, and the next one builds on it even before the service answered.
    m_draft.edit(edit);
}

// Starts from the draft's options with the waiting edits included, so three quick taps from 1 copy
// lead to 4 even before an answer. At 999 it shows a message and sends nothing.
void JoboptionSwitches::raiseCopies() {
    const int copies = m_draft.options().copies.value_or(1);
    if (copies >= kMaxCopies) {
        showSnackBar(this, m_app.clock, tr("Nicht mehr als 999 Kopien möglich"), kMessageTime);
        return;
    }
    // The edit stores a fixed number rather than adding one, so it gives the same result on
    // whatever record the draft applies it to. If the edit to 2 is refused, the waiting edit to 3
    // still sets 3.
    change([copies](JobOptions& o) { o.copies = copies + 1; });
}

void JoboptionSwitches::lowerCopies() {
    const int copies = m_draft.options().copies.value_or(1);
    // The button is hidden at one copy, but the method is public and can be called without it.
    if (copies < 2) {
        showSnackBar(this, m_app.clock, tr("Nicht weniger als eine Kopie möglich"), kMessageTime);
        return;
    }
    change([copies](JobOptions& o) { o.copies = copies - 1; });
}

// The dialog suspends this coroutine, and the widget may be gone when it resumes; then, or when
// the dialog was dismissed, no edit is made.
QCoro::Task<> JoboptionSwitches::editCopies() {
    QPointer self(this);
    const int current = m_draft.options().copies.value_or(1);
    const std::optional<int> copies = co_await askCopies(this, m_app.clock, current);
    if (self && copies) {
        change([copies](JobOptions& o) { o.copies = *copies; });
    }
}

// Works like editCopies(). The text goes to the draft unchecked, and an empty one is stored as an
// empty range, which fill() shows as "Alle". A range the service refuses comes back through
// draw().
QCoro::Task<> JoboptionSwitches::editRange() {
    QPointer self(this);
    const QString current = m_draft.options().range.value_or(QString());
    const std::optional<QString> range = co_await askRange(this, current);
    if (self && range) {
        change([range](JobOptions& o) { o.range = *range; });
    }
}

} // namespace quirevo
