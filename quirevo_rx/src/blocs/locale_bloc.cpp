/*
 * Starts with "de" and passes on a requested code only if the accepted list holds it; the match is
 * exact, so "DE" does not stand for "de".
 */
#include "locale_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

LocaleBloc::LocaleBloc(QStringList acceptedCodes)
    : LogicUnit(u"LocaleBloc"_s, u"de"_s, {.transition = UnitLog::Transition::EventAndState})
    , m_acceptedCodes(std::move(acceptedCodes)) {}

void LocaleBloc::onSetLocale(const QString& code) {
    add(code);
}

QCoro::Task<> LocaleBloc::handle(QString code) {
    if (m_acceptedCodes.contains(code) && code != state()) {
        publish(std::move(code));
    }
    co_return;
}

} // namespace quirevo
