#pragma once

#include <QHash>
#include <QString>

namespace quirevo::spool {

// The job options CUPS hands a backend as one text ("name=value name2='a b' flag noflag"),
// with names in lower case. A bare name means "true", a bare "noname" means name "false".
QHash<QString, QString> parseCupsOptions(const QString& text);

} // namespace quirevo::spool
