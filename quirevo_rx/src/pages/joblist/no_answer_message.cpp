#include "no_answer_message.h"

#include <QCoreApplication>

#include "exceptions/api_exception.h"
#include "joblist/joblist_bloc.h"

namespace quirevo {

std::optional<QString> noAnswerMessage(const ApiException& error) {
    if (error.statusCode() == 0 && error.message() == JoblistBloc::kPrintUnanswered) {
        return QCoreApplication::translate(
            "quirevo::JoblistJobList",
            "Der Dienst hat nicht geantwortet. Ob der Druck gebucht wurde, zeigt \u201eTransaktionen\u201c.");
    }
    if (error.isNoAnswer()) {
        return QCoreApplication::translate(
            "quirevo::JoblistJobList", "Der Dienst ist nicht erreichbar. Bitte überprüfe deine Internetverbindung.");
    }
    return std::nullopt;
}

} // namespace quirevo
