#include "translate_nup_order.h"

#include "models/joboptions.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QMap<int, QString> translateNupOrder(int order) {
    switch (static_cast<NupPageOrder>(order)) {
    case NupPageOrder::RIGHTTHENDOWN:
        return {{order, u"Rechts dann Runter"_s}};
    case NupPageOrder::DOWNTHENRIGHT:
        return {{order, u"Runter dann Rechts"_s}};
    case NupPageOrder::LEFTTHENDOWN:
        return {{order, u"Links dann Runter"_s}};
    case NupPageOrder::DOWNTHENLEFT:
        return {{order, u"Runter dann Links"_s}};
    }
    return {{-1, u"Durcheinander?"_s}};
}

} // namespace quirevo
