#include "locale_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

LocaleBloc::LocaleBloc(QStringList acceptedCodes)
    : LogicUnit(u"LocaleBloc"_s, u"de"_s)
    , m_acceptedCodes(std::move(acceptedCodes)) {}

void LocaleBloc::onSetLocale(const QString& code) { add(code); }

QCoro::Task<> LocaleBloc::handle(QString code) {
    if (m_acceptedCodes.contains(code) && code != state()) {
        publish(std::move(code));
    }
    co_return;
}

void LocaleBloc::onTransition(const QString&, const QString& event, const QString& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Received event: "_s + event + u"\nNext state: "_s + next);
    }
}

} // namespace quirevo
