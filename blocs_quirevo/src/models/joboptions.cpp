#include "joboptions.h"

#include "common/enum_text.h"
#include "common/json_text.h"
#include "job_reading.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString toString(NupPageOrder order) {
    return enumText(order);
}

JobOptions JobOptions::fresh() {
    return JobOptions{.color = false,
                      .duplex = 0,
                      .copies = 1,
                      .collate = false,
                      .a3 = false,
                      .range = QString(),
                      .nup = 1,
                      .nuppageorder = 0,
                      .keep = false,
                      .bypass = false,
                      .displayname = QString()};
}

JobOptions JobOptions::fromMap(const nlohmann::json& map) {
    if (!map.is_object()) {
        throw JsonKindError("options", "an object");
    }
    return reading::jobOptions<NlohmannAccess>(&map);
}

nlohmann::ordered_json JobOptions::toMap() const {
    return nlohmann::ordered_json{
        {"color", jsonOrNull(color)},
        {"duplex", jsonOrNull(duplex)},
        {"copies", jsonOrNull(copies)},
        {"collate", jsonOrNull(collate)},
        {"a3", jsonOrNull(a3)},
        {"range", jsonOrNull(range)},
        {"nup", jsonOrNull(nup)},
        {"nuppageorder", jsonOrNull(nuppageorder)},
        {"keep", jsonOrNull(keep)},
        {"bypass", jsonOrNull(bypass)},
        {"displayname", jsonOrNull(displayname)},
    };
}

QByteArray JobOptions::toJsonBytes() const {
    return QByteArray::fromStdString(toMap().dump());
}

QString JobOptions::toString() const {
    return jsonText(toMap());
}

std::optional<NupPageOrder> JobOptions::pageOrder() const {
    // The range is checked before the cast: 3 becomes DOWNTHENLEFT, while 4 and -1 give nullopt.
    if (!nuppageorder || *nuppageorder < 0 || *nuppageorder > 3) {
        return std::nullopt;
    }
    return static_cast<NupPageOrder>(*nuppageorder);
}

} // namespace quirevo
