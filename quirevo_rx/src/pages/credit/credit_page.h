#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "journal/journal_state.h"
#include "models/job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QUrl;
class QVBoxLayout;

namespace quirevo {

class BusyIndicator;
class PeriodicTimer;
class TransactionListModel;
class WebView;

// The credit screen: the credit, a top-up through the payment service, the five latest bookings
// and the way on to all of them.
class CreditPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreditPage)

public:
    static constexpr int kCustom = -1;
    static constexpr int kLatestCount = 5;
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr std::chrono::seconds kRefusalTime{5};

    CreditPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);
    ~CreditPage() override;

    // The amount in euros that the button asks for now; none when the custom text is no number.
    std::optional<int> amount() const;
    bool isPolling() const { return m_poll != nullptr; }
    const TransactionListModel& latest() const { return *m_latest; }
    // Tests put their own web view behind the in-app payment page.
    void setWebViewFactory(std::function<WebView*()> factory) { m_webViews = std::move(factory); }

    // Asks for a payment link and lets the user pay on it.
    QCoro::Task<> topUp();
    // Pull to refresh: asks for the journal; the indicator stays until the next state arrives.
    void refresh();

private:
    void buildCredit(QWidget* content, QVBoxLayout* column);
    void buildTopUp(QWidget* content, QVBoxLayout* column);
    QWidget* buildCustomAmount();
    void buildLatest(QWidget* content, QVBoxLayout* column);
    void buildRefresh(QScrollArea& scroll);
    void listenToUnits();
    void drawJournal(const JournalState::Ptr& state);
    void drawNotice();
    void chooseAmount(int index);
    // Why the link is not opened; empty when it may be.
    QString refusalOf(const QUrl& link) const;
    void payInApp(const QUrl& link);
    void payInBrowser(const QUrl& link);
    QCoro::Task<> waitAndClose(QPointer<QWidget> paymentPage);
    void openTransactions();

    const AppScope& m_app;
    SessionUnits m_units;
    int m_selected = 5;
    std::optional<int> m_custom = 5;
    std::optional<qint64> m_userId;
    std::optional<qint64> m_credit;
    std::shared_ptr<const JobList> m_jobs;
    qsizetype m_lastCount = 0;
    qsizetype m_pollBaseline = 0;
    std::unique_ptr<PeriodicTimer> m_poll;
    std::function<WebView*()> m_webViews;

    QStackedWidget* m_creditBox = nullptr;
    QLabel* m_creditText = nullptr;
    QLabel* m_notice = nullptr;
    BusyIndicator* m_pullIndicator = nullptr;
    QComboBox* m_amountChoice = nullptr;
    QWidget* m_customRow = nullptr;
    QLineEdit* m_customField = nullptr;
    QPushButton* m_payButton = nullptr;
    TransactionListModel* m_latest = nullptr;
    QListView* m_latestView = nullptr;
};

} // namespace quirevo
