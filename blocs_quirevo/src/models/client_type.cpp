/*
 * Maps each client type to a fixed text, "ClientType." followed by the enumerator's name.
 */
#include "client_type.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString clientTypeText(ClientType type) {
    switch (type) {
    case ClientType::native:
        return u"ClientType.native"_s;
    case ClientType::electron:
        return u"ClientType.electron"_s;
    case ClientType::chrome:
        return u"ClientType.chrome"_s;
    case ClientType::firefox:
        return u"ClientType.firefox"_s;
    case ClientType::safari:
        return u"ClientType.safari"_s;
    case ClientType::curl:
        return u"ClientType.curl"_s;
    case ClientType::unknown:
        // Leaves the switch, so unknown and any value outside the enumerators end at the return
        // below.
        break;
    }
    return u"ClientType.unknown"_s;
}

} // namespace quirevo
