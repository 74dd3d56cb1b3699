// The journal (GET /journal) and the credit (GET /journal/credit) as the journal unit reads them,
// and the text forms and CSV export that show the bookings.
#include "fuzz_bytes.h"
#include "models/json_fields.h"
#include "models/transaction.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);
    nlohmann::json decoded;
    try {
        decoded = json::parse(body);
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    if (decoded.is_number_integer()) {
        (void)centsText(decoded.get<qint64>());
    }
    try {
        QList<Transaction> transactions;
        for (const nlohmann::json& element : json::array(decoded)) {
            transactions.append(Transaction::fromMap(element));
            (void)transactions.constLast().toString();
            (void)transactions.constLast().toMap().dump();
        }
        (void)journalToCsv(transactions);
    } catch (const JsonShapeError&) {
    }
    return 0;
}
