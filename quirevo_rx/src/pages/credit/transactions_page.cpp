#include "transactions_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "journal/journal_bloc.h"
#include "journal_export.h"
#include "transaction_list_model.h"
#include "transactions_tile.h"
#include "user/user_bloc.h"
#include "widgets/bottom_sheet.h"
#include "widgets/busy_indicator.h"
#include "widgets/centered_text.h"
#include "widgets/icon_button.h"
#include "widgets/page_frame.h"
#include "widgets/page_top_bar.h"
#include "widgets/painted_icons.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TransactionsPage::TransactionsPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units) {
    setObjectName(u"page:/credit/transactions"_s);
    const PageFrame frame = buildPageFrame(this, tr("Transaktionen"));
    QToolButton* exportButton = makeIconButton(frame.topBar, u"exportJournal"_s, icons::download(), 24,
                                               tr("Transaktionen als PDF exportieren"));
    connect(exportButton, &QToolButton::clicked, this, &TransactionsPage::onExportPressed);
    frame.topBar->addTrailing(exportButton);

    m_stack = new QStackedWidget(frame.content);
    frame.column->addWidget(m_stack, 1);
    m_listPage = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buildFilters());
    column->addLayout(buildCreditRow());
    column->addWidget(buildRows(), 1);
    m_stack->addWidget(m_listPage);
    buildStates();
    buildShortcuts();

    // Shows what the unit holds; opening the screen asks for nothing.
    draw(m_units.journal.state());
    m_units.journal.listen(this, [this](const JournalState::Ptr& state) { draw(state); });
}

// The search over the descriptions and the period.
QHBoxLayout* TransactionsPage::buildFilters() {
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(16, 8, 16, 8);
    m_search = new QLineEdit(m_listPage);
    m_search->setObjectName(u"searchField"_s);
    m_search->setPlaceholderText(tr("Beschreibung durchsuchen"));
    m_search->setAccessibleName(tr("Beschreibung durchsuchen"));
    m_search->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own; it takes the text of the action it shows.
    if (auto* clear = m_search->findChild<QAction*>(u"_q_qlineeditclearaction"_s)) {
        clear->setText(tr("Suche leeren"));
    }
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text;
        applyFilter();
    });
    filters->addWidget(m_search, 1);
    m_period = new QComboBox(m_listPage);
    m_period->setObjectName(u"periodChoice"_s);
    m_period->setAccessibleName(tr("Zeitraum"));
    m_period->addItem(tr("Alle"), static_cast<int>(TransactionsFilter::Period::all));
    m_period->addItem(tr("Dieser Monat"), static_cast<int>(TransactionsFilter::Period::thisMonth));
    m_period->addItem(tr("Letzter Monat"), static_cast<int>(TransactionsFilter::Period::lastMonth));
    connect(m_period, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_filter.period = static_cast<TransactionsFilter::Period>(m_period->itemData(index).toInt());
        applyFilter();
    });
    filters->addWidget(m_period);
    return filters;
}

QHBoxLayout* TransactionsPage::buildCreditRow() {
    auto* creditRow = new QHBoxLayout;
    creditRow->setContentsMargins(16, 8, 16, 8);
    creditRow->addWidget(new QLabel(tr("Aktuelles Guthaben:"), m_listPage), 1);
    m_credit = new QLabel(m_listPage);
    m_credit->setObjectName(u"creditAmount"_s);
    m_credit->setFixedWidth(TransactionsTile::kAmountWidth);
    m_credit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont larger = m_credit->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    m_credit->setFont(larger);
    creditRow->addWidget(m_credit);
    return creditRow;
}

// The rows, or in their place the word that nothing matches.
QStackedWidget* TransactionsPage::buildRows() {
    m_model = new TransactionListModel(this);
    m_rows = new QStackedWidget(m_listPage);
    m_view = new QListView(m_rows);
    m_view->setObjectName(u"transactionRows"_s);
    m_view->setAccessibleName(tr("Transaktionen"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TransactionsTile(true, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    // The rows lie on the page's own background.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->addWidget(m_view);
    m_noMatch = new QLabel(tr("Keine Transaktionen in dieser Auswahl"), m_rows);
    m_noMatch->setObjectName(u"noMatch"_s);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    m_noMatch->setMargin(16);
    m_rows->addWidget(m_noMatch);
    return m_rows;
}

// What stands in for the list: the error and the progress indicator.
void TransactionsPage::buildStates() {
    m_error = new CenteredText(QString(), m_stack);
    m_error->setObjectName(u"errorText"_s);
    m_stack->addWidget(m_error);

    m_progress = new QWidget(m_stack);
    m_progress->setAccessibleName(tr("Lädt"));
    (new QVBoxLayout(m_progress))->addWidget(new BusyIndicator(m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
}

void TransactionsPage::buildShortcuts() {
    // The pull ends at once: the rows change when the journal answers.
    connect(new PullToRefresh(*m_view), &PullToRefresh::pulled, this, [this] { m_units.journal.onRefresh(); });
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { m_units.journal.onRefresh(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] { m_search->setFocus(Qt::ShortcutFocusReason); });
}

void TransactionsPage::draw(const JournalState::Ptr& state) {
    if (state->isResult && state->value) {
        m_credit->setText(transactionAmountText(state->value->credit));
        m_credit->setAccessibleName(tr("Aktuelles Guthaben %1").arg(m_credit->text()));
        m_all = state->value->transactions ? *state->value->transactions : QList<Transaction>();
        applyFilter();
        m_stack->setCurrentWidget(m_listPage);
    } else if (state->isException && state->error) {
        m_error->setText(state->error->toString());
        m_stack->setCurrentWidget(m_error);
    } else {
        m_stack->setCurrentWidget(m_progress);
    }
}

void TransactionsPage::applyFilter() {
    m_model->setTransactions(m_filter.apply(m_all, m_app.clock.now().date()));
    const bool noMatch = m_model->rowCount() == 0 && !m_filter.isEmpty();
    m_rows->setCurrentWidget(noMatch ? static_cast<QWidget*>(m_noMatch) : m_view);
}

void TransactionsPage::onExportPressed() {
    if (m_app.platform == TargetPlatform::Ios) {
        exportJournal(true);
    } else {
        showSheet();
    }
}

void TransactionsPage::showSheet() {
    auto* sheet = new BottomSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (m_app.platform != TargetPlatform::Ios) {
        QAbstractButton* save = sheet->addButton(u"sheetSave"_s, icons::download(), tr("Als PDF speichern"));
        connect(save, &QAbstractButton::clicked, this, [this, sheet] {
            sheet->accept();
            exportJournal(false);
        });
    }
    QAbstractButton* share = sheet->addButton(u"sheetShare"_s, icons::share(), tr("PDF Teilen"));
    connect(share, &QAbstractButton::clicked, this, [this] { exportJournal(true); });
    sheet->open();
}

void TransactionsPage::exportJournal(bool share) {
    const JournalState::Ptr& state = m_units.journal.state();
    if (!state->isResult || !state->value) {
        return;
    }
    const QList<Transaction> shown = m_model->transactions();
    if (shown.isEmpty()) {
        showSnackBar(this, m_app.clock, tr("Keine Transaktionen zum Exportieren"), 3s);
        return;
    }
    const UserState::Ptr& user = m_units.user.state();
    const QString name = user->value ? user->value->name : QString();
    const QString title = JournalExport::title(name, shown) + m_filter.titleSuffix(m_app.clock.now().date());
    JournalExport::start(this, m_app, share ? JournalExport::Choice::share : JournalExport::Choice::save, shown, title);
}

} // namespace quirevo
