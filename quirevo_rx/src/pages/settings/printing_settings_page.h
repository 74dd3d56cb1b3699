#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"

class QCheckBox;
class QLineEdit;

namespace quirevo {

// From which estimated amount a print asks first, and which notices the program gives.
class PrintingSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintingSettingsPage)

public:
    PrintingSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    QCheckBox* guardSwitch() const { return m_guard; }
    // Amounts in euros, typed in the screen's language.
    QLineEdit* guardAmount() const { return m_amount; }
    QCheckBox* jobNoticeSwitch() const { return m_jobNotices; }
    QCheckBox* printNoticeSwitch() const { return m_printNotices; }
    QCheckBox* creditNoticeSwitch() const { return m_creditNotice; }
    QLineEdit* creditNoticeAmount() const { return m_creditAmount; }
    // Null where the desktop has no autostart folder.
    QCheckBox* startAtLoginSwitch() const { return m_startAtLogin; }

private:
    // A switch of a notice, on unless "false" is stored under `key`.
    QCheckBox* addNoticeSwitch(QWidget* content, const QString& title, const char* key);
    // A switch and an amount in euros, stored in cents under `key`; empty when off.
    QCheckBox* addAmountRow(QWidget* content, const QString& title, const QString& subtitle, const char* key,
                            QLineEdit*& amount);
    static void showCents(QLineEdit* field, qint64 cents);
    bool takeAmount(QLineEdit* field);
    QCoro::Task<> loadSwitch(QCheckBox* box, QString key);
    QCoro::Task<> loadAmount(QCheckBox* box, QLineEdit* amount, QString key);
    void store(const QString& key, const QString& value);
    void chooseStartAtLogin(bool on);

    const AppScope& m_app;
    QCheckBox* m_guard = nullptr;
    QLineEdit* m_amount = nullptr;
    QCheckBox* m_jobNotices = nullptr;
    QCheckBox* m_printNotices = nullptr;
    QCheckBox* m_creditNotice = nullptr;
    QLineEdit* m_creditAmount = nullptr;
    QCheckBox* m_startAtLogin = nullptr;
};

} // namespace quirevo
