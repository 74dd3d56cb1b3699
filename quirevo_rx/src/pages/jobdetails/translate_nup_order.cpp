/*
 * Picks the label by the order's number and translates it on each call, so the text follows the
 * translator installed at that moment.
 */
#include "translate_nup_order.h"

#include <QCoreApplication>

#include "models/joboptions.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QMap<int, QString> translateNupOrder(int order) {
    switch (static_cast<NupPageOrder>(order)) {
    case NupPageOrder::RIGHTTHENDOWN:
        return {{order, QCoreApplication::translate("NupOrder", "Rechts dann Runter")}};
    case NupPageOrder::DOWNTHENRIGHT:
        return {{order, QCoreApplication::translate("NupOrder", "Runter dann Rechts")}};
    case NupPageOrder::LEFTTHENDOWN:
        return {{order, QCoreApplication::translate("NupOrder", "Links dann Runter")}};
    case NupPageOrder::DOWNTHENLEFT:
        return {{order, QCoreApplication::translate("NupOrder", "Runter dann Links")}};
    }
    // Reached by numbers that match no enumerator; leaving out a default lets compilers warn about
    // an enumerator without a label.
    return {{-1, QCoreApplication::translate("NupOrder", "Durcheinander?")}};
}

} // namespace quirevo
