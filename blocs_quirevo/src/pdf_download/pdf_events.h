#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct InitPdf {
    QString token;
    QString toString() const; // the token masked
};

struct GetPdf {
    qint64 id = 0; // the job's id
    QString toString() const;
};

using PdfEvent = std::variant<InitPdf, GetPdf>;

QString toString(const PdfEvent& event);

} // namespace quirevo
