#pragma once

#include <QStringList>

#include "common/logic_unit.h"

namespace quirevo {

// The language of the user interface, as a language code ("de", "en"). Stores nothing: the
// language screen writes the setting and the app shell reads it at start.
class LocaleBloc final : public LogicUnit<QString, QString> {
    Q_OBJECT

public:
    explicit LocaleBloc(QStringList acceptedCodes);

    // A code outside the accepted ones, or the current one, publishes nothing.
    void onSetLocale(const QString& code);

    const QStringList& acceptedCodes() const { return m_acceptedCodes; }

protected:
    QCoro::Task<> handle(QString code) override;

private:
    ~LocaleBloc() override = default; // see LogicUnitBase

    const QStringList m_acceptedCodes;
};

} // namespace quirevo
