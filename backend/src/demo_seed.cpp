/*
 * Fills a data folder with three printers and a demo account that has bookings and, if wanted,
 * print jobs. The account serves as the marker for the whole seed: once it exists, bookings and
 * jobs are left alone. Each job's PDF is generated, stored and analysed before the job is created
 * from the result.
 */
#include "demo_seed.h"

#include <ctime>

#include "accounts.h"
#include "demo_documents.h"
#include "document_store.h"
#include "jobs.h"
#include "journal.h"
#include "pdf_analysis.h"
#include "printers.h"

namespace quirevo::backend {

namespace {

struct DemoJob {
    DemoDocument document;
    std::string filename;
    JobOptions options;
};

// A list that shows every mark: kept, colour, A3 and a landscape table.
std::vector<DemoJob> demoJobs() {
    JobOptions kept;
    kept.keep = true;
    kept.displayname = "Bewerbung";
    JobOptions photos;
    photos.color = true;
    photos.copies = 2;
    JobOptions poster;
    poster.color = true;
    poster.a3 = true;
    JobOptions script;
    script.duplex = 1;
    // Sizes are in points, and entries without one get the A4 portrait default of 595 x 842. 842 x
    // 1191 is A3, and 842 x 595 is A4 on its side.
    return {
        {{"Bewerbung Anschreiben", 3}, "bewerbung_final.pdf", kept},
        {{"Urlaubsfotos", 2, 595, 842, true}, "Urlaubsfotos.pdf", photos},
        {{"Sommerfest", 1, 842, 1191, true}, "Plakat Sommerfest.pdf", poster},
        {{"Quartalszahlen", 2, 842, 595}, "Tabelle Quartal.pdf", {}},
        {{"Skript Analysis", 12}, "Skript Analysis I.pdf", script},
    };
}

} // namespace

void DemoSeed::apply(Accounts& accounts, Journal& journal, Printers& printers, Jobs* jobs, DocumentStore& documents) {
    printers.add(44332, "Foyer");
    printers.add(10001, "Bibliothek, Erdgeschoss");
    printers.add(10002, "Bibliothek, 1. Stock");

    // Without this return, each further run would book the amounts again and add another 20.00 €
    // to the balance.
    if (accounts.findUser(kName)) {
        return;
    }
    std::int64_t userId = 0;
    accounts.createUser(kName, kPassword, "demo@example.org", kCard, kPin, &userId);
    const std::time_t now = std::time(nullptr);
    constexpr std::time_t day = 24 * 60 * 60;
    // Sums to 20.00 €.
    journal.book(userId, 2500, "Aufladung mit Guthabencode: 25.00 €", true, 1, now - 3 * day);
    // Amounts are in cents: 2500 - 340 - 160 = 2000. The times go back three, two and one days, so
    // the bookings are in order.
    journal.book(userId, -340, "Druck: Bewerbung auf Drucker 44332", false, 0, now - 2 * day);
    journal.book(userId, -160, "Druck: Fahrplan auf Drucker 10001", false, 0, now - day);
    if (!jobs) {
        return;
    }
    for (const DemoJob& job : demoJobs()) {
        // The analysis reads from a path, so the document has to be stored first.
        const std::string document = documents.store(demoPdf(job.document));
        const std::optional<DocumentInfo> info = PdfAnalysis::analyse(documents.path(document));
        if (!info) {
            // No job will refer to this document, so it would otherwise stay in the store unused.
            documents.remove(document);
            continue;
        }
        jobs->create(userId, document, job.filename, *info, job.options, "demo");
    }
}

} // namespace quirevo::backend
