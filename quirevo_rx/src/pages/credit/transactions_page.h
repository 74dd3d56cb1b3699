#pragma once

#include <QWidget>

#include "app_scope.h"
#include "journal/journal_state.h"
#include "transactions_filter.h"

class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace quirevo {

class CenteredText;
class TransactionListModel;

// All bookings of the journal, to search, narrow to a month and export as a PDF document.
class TransactionsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionsPage)

public:
    TransactionsPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);

    const TransactionListModel& shown() const { return *m_model; }
    const TransactionsFilter& filter() const { return m_filter; }

    // The export button: straight to sharing on iOS, the sheet elsewhere.
    void onExportPressed();
    // Exports what is shown; nothing while the journal holds no result.
    void exportJournal(bool share);

private:
    QHBoxLayout* buildFilters();
    QHBoxLayout* buildCreditRow();
    QStackedWidget* buildRows();
    void buildStates();
    void buildShortcuts();
    void draw(const JournalState::Ptr& state);
    void applyFilter();
    void showSheet();

    const AppScope& m_app;
    SessionUnits m_units;
    TransactionsFilter m_filter;
    QList<Transaction> m_all;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_credit = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_period = nullptr;
    QStackedWidget* m_rows = nullptr; // the list, or in its place the word that nothing matches
    QListView* m_view = nullptr;
    QLabel* m_noMatch = nullptr;
    CenteredText* m_error = nullptr;
    QWidget* m_progress = nullptr;
    TransactionListModel* m_model = nullptr;
};

} // namespace quirevo
