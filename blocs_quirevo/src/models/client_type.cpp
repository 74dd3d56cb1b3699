#include "client_type.h"

#include "common/enum_text.h"

namespace quirevo {

QString clientTypeText(ClientType type) {
    return enumText(type);
}

} // namespace quirevo
