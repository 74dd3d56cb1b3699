#include "credit_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app_settings.h"
#include "common/clock.h"
#include "common/periodic_timer.h"
#include "common/saturating.h"
#include "console.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pages/joblist/job_texts.h"
#include "pages/open_externally.h"
#include "payment_link.h"
#include "payment_link_check.h"
#include "payment_page.h"
#include "platform/web_view.h"
#include "routes.h"
#include "tls_library.h"
#include "transaction_list_model.h"
#include "transactions_tile.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/divider.h"
#include "widgets/navigator.h"
#include "widgets/page_frame.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The first value has to equal the starting value of m_selected, because chooseAmount does not run
// for the entry that is preselected while the box is filled.
constexpr int kDropdownValues[] = {5, 10, 15, 20};
// Has to agree with the starting value of m_custom: the field gets this text before its
// textChanged handler is connected.
constexpr int kCustomStart = 5;

QWidget* labelledRow(QWidget* parent, const QString& text, QWidget* trailing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* label = new QLabel(text, row);
    label->setWordWrap(true);
    label->setBuddy(trailing);
    layout->addWidget(label, 1);
    trailing->setParent(row);
    layout->addWidget(trailing);
    return row;
}

} // namespace

CreditPage::CreditPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_webViews([&app] { return createWebView(nullptr, tlsConfiguration(app.settings.caFile)); }) {
    setObjectName(u"page:/credit"_s);
    const PageFrame frame = buildPageFrame(this, tr("Guthaben"));
    buildCredit(frame.content, frame.column);
    buildTopUp(frame.content, frame.column);
    buildLatest(frame.content, frame.column);
    frame.column->addStretch(1);
    buildRefresh(*frame.scroll);
    listenToUnits();
}

// The credit, and below it the notice of jobs it does not cover.
void CreditPage::buildCredit(QWidget* content, QVBoxLayout* column) {
    m_pullIndicator = new BusyIndicator(content);
    m_pullIndicator->setObjectName(u"pullIndicator"_s);
    m_pullIndicator->setAccessibleName(tr("Aktualisiert"));
    m_pullIndicator->hide();
    column->addWidget(m_pullIndicator, 0, Qt::AlignHCenter);

    // The credit, or a spinner while the journal has not delivered one.
    m_creditBox = new QStackedWidget;
    m_creditBox->setObjectName(u"creditBox"_s);
    m_creditText = new QLabel(m_creditBox);
    m_creditText->setObjectName(u"creditAmount"_s);
    m_creditText->setProperty("textStyle", u"titleLarge"_s);
    m_creditText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_creditText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_creditBox->addWidget(m_creditText);
    auto* spinner = new BusyIndicator(m_creditBox);
    spinner->setObjectName(u"creditProgress"_s);
    spinner->setAccessibleName(tr("Guthaben wird geladen"));
    m_creditBox->addWidget(spinner);
    m_creditBox->setCurrentWidget(spinner);
    m_creditBox->setFixedHeight(44);
    m_creditBox->setMinimumWidth(120);
    column->addWidget(labelledRow(content, tr("Aktuelles Guthaben:"), m_creditBox));

    m_notice = new QLabel(content);
    m_notice->setObjectName(u"creditNotice"_s);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(16, 0, 16, 8);
    m_notice->setProperty("error", true);
    m_notice->hide();
    column->addWidget(m_notice);
    column->addWidget(new Divider(Qt::Horizontal, content));
}

// The amount to top up and the button that starts paying it.
void CreditPage::buildTopUp(QWidget* content, QVBoxLayout* column) {
    m_amountChoice = new QComboBox;
    m_amountChoice->setObjectName(u"amountChoice"_s);
    m_amountChoice->setAccessibleName(tr("Betrag zum Aufladen"));
    for (int value : kDropdownValues) {
        m_amountChoice->addItem(QString::number(value) + u".00€"_s, value);
    }
    m_amountChoice->addItem(tr("Benutzerdefiniert"), kCustom);
    connect(m_amountChoice, &QComboBox::currentIndexChanged, this, &CreditPage::chooseAmount);
    column->addWidget(labelledRow(content, tr("Betrag zum Aufladen per PayPal auswählen"), m_amountChoice));

    m_customRow = labelledRow(content, tr("Benutzerdefinierter Betrag:"), buildCustomAmount());
    m_customRow->setObjectName(u"customRow"_s);
    m_customRow->hide();
    column->addWidget(m_customRow);

    m_payButton = new QPushButton(tr("PayPal Bezahlvorgang öffnen"), content);
    m_payButton->setObjectName(u"payButton"_s);
    m_payButton->setProperty("filled", true);
    connect(m_payButton, &QPushButton::clicked, this, [this] { topUp(); });
    column->addWidget(m_payButton, 0, Qt::AlignHCenter);
    column->addSpacing(8);
}

QWidget* CreditPage::buildCustomAmount() {
    auto* customBox = new QWidget;
    auto* customLayout = new QHBoxLayout(customBox);
    customLayout->setContentsMargins(0, 0, 0, 0);
    m_customField = new QLineEdit(QString::number(kCustomStart), customBox);
    m_customField->setObjectName(u"customAmount"_s);
    m_customField->setAccessibleName(tr("Benutzerdefinierter Betrag in Euro"));
    m_customField->setMaxLength(3);
    m_customField->setAlignment(Qt::AlignRight);
    m_customField->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), m_customField));
    m_customField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_customField->setFixedWidth(64);
    connect(m_customField, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        m_custom = ok ? std::optional(value) : std::nullopt;
    });
    connect(m_customField, &QLineEdit::returnPressed, this, [this] { topUp(); });
    customLayout->addWidget(m_customField);
    customLayout->addWidget(new QLabel(u"€"_s, customBox));
    return customBox;
}

void CreditPage::buildLatest(QWidget* content, QVBoxLayout* column) {
    column->addWidget(new Divider(Qt::Horizontal, content));
    auto* latestTitle = new QLabel(tr("Letzte Transaktionen"), content);
    latestTitle->setProperty("textStyle", u"titleMedium"_s);
    latestTitle->setContentsMargins(16, 12, 16, 4);
    column->addWidget(latestTitle);

    m_latest = new TransactionListModel(this);
    m_latestView = new QListView(content);
    m_latestView->setObjectName(u"latestTransactions"_s);
    m_latestView->setAccessibleName(tr("Letzte Transaktionen"));
    m_latestView->setModel(m_latest);
    m_latestView->setItemDelegate(new TransactionsTile(false, m_latestView));
    m_latestView->setFrameShape(QFrame::NoFrame);
    // The rows lie on the page's own background.
    m_latestView->viewport()->setAutoFillBackground(false);
    m_latestView->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_latestView->setSelectionMode(QAbstractItemView::NoSelection);
    m_latestView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_latestView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_latestView->setFixedHeight(0);
    column->addWidget(m_latestView);

    auto* all = new QPushButton(tr("Alle ansehen..."), content);
    all->setObjectName(u"allTransactions"_s);
    all->setFlat(true);
    connect(all, &QPushButton::clicked, this, &CreditPage::openTransactions);
    column->addWidget(all, 0, Qt::AlignHCenter);
}

void CreditPage::buildRefresh(QScrollArea& scroll) {
    connect(new PullToRefresh(scroll), &PullToRefresh::pulled, this, &CreditPage::refresh);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &CreditPage::refresh);
}

void CreditPage::listenToUnits() {
    auto drawUser = [this](const UserState::Ptr& state) {
        if (state->value) {
            m_userId = state->value->id;
        }
    };
    drawUser(m_units.user.state());
    m_units.user.listen(this, drawUser);
    m_units.joblist.listen(this, [this](const JoblistState::Ptr&) { drawNotice(); });
    drawJournal(m_units.journal.state());
    m_units.journal.listen(this, [this](const JournalState::Ptr& state) { drawJournal(state); });
    m_units.journal.onRefresh();
}

// Defined here because the header only declares PeriodicTimer, and the unique_ptr needs the
// complete type to delete it.
CreditPage::~CreditPage() = default;

// kCustom is only a marker and never leaves as an amount: entry 10 gives 10, while the custom
// entry gives the typed number or none.
std::optional<int> CreditPage::amount() const {
    return m_selected == kCustom ? m_custom : std::optional(m_selected);
}

void CreditPage::chooseAmount(int index) {
    m_selected = m_amountChoice->itemData(index).toInt();
    const bool custom = m_selected == kCustom;
    m_customRow->setVisible(custom);
    if (custom) {
        // If the field was left empty, it starts again at 5, and the change of text sets m_custom
        // to 5 through the textChanged handler.
        m_customField->setText(QString::number(m_custom.value_or(kCustomStart)));
        m_customField->setFocus(Qt::OtherFocusReason);
        m_customField->selectAll();
    }
}

// Runs for the state at construction and for each later one. Any state ends the pull indicator,
// whether it brings a result or not.
void CreditPage::drawJournal(const JournalState::Ptr& state) {
    m_pullIndicator->hide();
    if (!state->isResult || !state->value) {
        // A failed refresh keeps the rows; only the credit goes back to the spinner.
        m_creditBox->setCurrentIndex(1);
        // Without a known credit drawNotice hides its warning. m_lastCount stays as it was, so a
        // failed refresh does not disturb a running poll.
        m_credit.reset();
        drawNotice();
        return;
    }
    const JournalResult& result = *state->value;
    m_credit = result.credit;
    m_creditText->setText(transactionAmountText(result.credit));
    m_creditText->setAccessibleName(tr("Aktuelles Guthaben %1").arg(m_creditText->text()));
    m_creditBox->setCurrentWidget(m_creditText);
    const QList<Transaction>& all = result.transactions ? *result.transactions : QList<Transaction>();
    // Counts all bookings, not just the rows shown: with 8 bookings the list has 5 rows before and
    // after a ninth arrives, and only this count reveals it.
    m_lastCount = all.size();
    m_latest->setTransactions(all.mid(0, kLatestCount));
    m_latestView->setFixedHeight(static_cast<int>(m_latest->rowCount()) * TransactionsTile::kRowHeight);
    // With a baseline of 12, states with 12 bookings keep the poll running and one with 13 ends
    // it.
    if (m_poll && m_lastCount > m_pollBaseline) {
        m_poll.reset(); // the payment has arrived
    }
    drawNotice();
}

void CreditPage::drawNotice() {
    // While the list refreshes its state carries no jobs: the last list still stands.
    if (const JoblistState::Ptr& jobs = m_units.joblist.state(); jobs->value) {
        m_jobs = jobs->value;
    }
    qint64 needed = 0;
    if (m_jobs) {
        // One point in time for all jobs, so their estimates fit together in the sum.
        const QDateTime now = m_app.clock.now();
        for (const Job& job : *m_jobs) {
            needed = saturating::plus(needed, job.priceEstimation(now));
        }
    }
    // Amounts are in cents. Jobs of 450 and 300 need 750; a credit of 500 shows the notice with
    // 2.50 € missing, and a credit of exactly 750 hides it.
    const bool short_ = m_credit && needed > *m_credit;
    m_notice->setVisible(short_);
    if (short_) {
        m_notice->setText(
            tr("Das Guthaben reicht nicht für alle Jobs in der Liste (zusammen %1): es fehlen %2.")
                .arg(transactionAmountText(needed), transactionAmountText(saturating::minus(needed, *m_credit))));
    }
}

void CreditPage::refresh() {
    // Shown before the request: drawJournal hides it, so a state delivered during onRefresh must
    // not come first.
    m_pullIndicator->show();
    m_units.journal.onRefresh();
}

QCoro::Task<> CreditPage::topUp() {
    QPointer self(this);
    const std::optional<int> euros = amount();
    writeConsole(u"requesting payment link for "_s + (euros ? QString::number(*euros) : u"null"_s) + u" euros"_s);
    QString link;
    if (euros && *euros > 0) {
        if (!m_userId) {
            co_return; // no user loaded yet: nobody to book the payment for
        }
        link = co_await getPaymentLink(m_units.webHost, euros, *m_userId);
        if (!self) {
            co_return;
        }
    }
    m_custom = kCustomStart;
    m_customField->setText(QString::number(kCustomStart));
    if (link.isEmpty()) {
        co_return;
    }
    const QUrl address(link, QUrl::StrictMode);
    if (const QString refusal = refusalOf(address); !refusal.isEmpty()) {
        showSnackBar(this, m_app.clock, refusal, kRefusalTime);
        co_return;
    }
    if (isMobile(m_app.platform)) {
        payInApp(address);
    } else {
        payInBrowser(address);
    }
}

QString CreditPage::refusalOf(const QUrl& link) const {
    switch (PaymentLinkCheck(m_app.settings.webHost, m_app.settings.paymentHosts).check(link)) {
    case PaymentLinkCheck::Verdict::Open:
        return {};
    case PaymentLinkCheck::Verdict::NotAnAddress:
        return tr("Der Zahlungslink wurde nicht geöffnet: er ist keine gültige Adresse.");
    case PaymentLinkCheck::Verdict::NotHttps:
        return tr("Der Zahlungslink wurde nicht geöffnet: er ist nicht verschlüsselt (kein https).");
    case PaymentLinkCheck::Verdict::OtherHost:
        return tr("Der Zahlungslink wurde nicht geöffnet: %1 ist nicht der Zahlungsdienst des Programms.")
            .arg(link.host(QUrl::FullyEncoded));
    }
    return {};
}

void CreditPage::payInApp(const QUrl& link) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        return;
    }
    WebView* view = m_webViews();
    // The payment page is a form with scripts: a view that only shows its text cannot pay.
    if (!view->runsScripts()) {
        delete view;
        payInBrowser(link);
        return;
    }
    auto* page = new PaymentPage(link, view);
    connect(page, &PaymentPage::finished, this, [this, page] { waitAndClose(page); });
    navigator->push(page);
}

void CreditPage::payInBrowser(const QUrl& link) {
    openUrlExternally(this, m_app, link);
    // One poll at a time: a second payment starts the watch anew.
    m_pollBaseline = m_lastCount;
    m_poll = std::make_unique<PeriodicTimer>(m_app.clock, kPollInterval, [this] { m_units.journal.onRefresh(); });
}

// Closes the payment page 3 seconds after the payment ended and asks for the journal 2 seconds
// later, at 5 seconds in total.
QCoro::Task<> CreditPage::waitAndClose(QPointer<QWidget> paymentPage) {
    QPointer self(this);
    co_await m_app.clock.sleep(3s);
    if (!self) {
        co_return;
    }
    // The user may have left the payment page during the wait, hence the QPointer; the journal is
    // refreshed even then.
    if (paymentPage) {
        closePage(paymentPage);
    }
    co_await m_app.clock.sleep(2s);
    if (!self) {
        co_return;
    }
    m_units.journal.onRefresh();
}

void CreditPage::openTransactions() {
    if (Navigator* navigator = Navigator::of(this)) {
        quirevo::openRoute(*navigator, m_app, m_units, u"/credit/transactions"_s);
    }
}

} // namespace quirevo
