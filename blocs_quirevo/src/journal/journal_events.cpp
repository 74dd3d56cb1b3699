#include "journal_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString InitJournal::toString() const {
    return TextMap().masked(u"token", token).toString();
}
QString RefreshJournal::toString() const {
    return u"RefreshJournal"_s;
}
// The same masked form as the init event: the code is as good as money.
QString AddTransaction::toString() const {
    return TextMap().masked(u"token", body).toString();
}

QString toString(const JournalEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
