#include "demo_seed.h"

#include "accounts.h"
#include "journal.h"
#include "printers.h"

#include <ctime>

namespace quirevo::backend {

void DemoSeed::apply(Accounts& accounts, Journal& journal, Printers& printers)
{
    printers.add(44332, "Foyer");
    printers.add(10001, "Bibliothek, Erdgeschoss");
    printers.add(10002, "Bibliothek, 1. Stock");

    if (accounts.findUser(kName)) {
        return;
    }
    std::int64_t userId = 0;
    accounts.createUser(kName, kPassword, "demo@example.org", kCard, kPin, &userId);
    const std::time_t now = std::time(nullptr);
    constexpr std::time_t day = 24 * 60 * 60;
    // Sums to 20.00 €.
    journal.book(userId, 2500, "Aufladung mit Guthabencode: 25.00 €", true, 1, now - 3 * day);
    journal.book(userId, -340, "Druck: Bewerbung auf Drucker 44332", false, 0, now - 2 * day);
    journal.book(userId, -160, "Druck: Fahrplan auf Drucker 10001", false, 0, now - day);
}

} // namespace quirevo::backend
