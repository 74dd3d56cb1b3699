#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct InitJournal {
    QString token;
    QString toString() const;
};
struct RefreshJournal {
    QString toString() const;
};
// `body` is the JSON text sent as is: the top-up code in double quotes.
struct AddTransaction {
    QString body;
    QString toString() const;
};

using JournalEvent = std::variant<InitJournal, RefreshJournal, AddTransaction>;

QString toString(const JournalEvent& event);

} // namespace quirevo
