#pragma once

class QString;

namespace quirevo {

// A diagnostic line on standard output, apart from the loggers (which print nothing unless asked).
void writeConsole(const QString& line);

} // namespace quirevo
