#pragma once

#include <QSslConfiguration>
#include <QString>

namespace quirevo {

// Call before anything asks Qt for TLS (certificates, configurations, connections).
//
// Qt's network thread may still be ending, and running OpenSSL's cleanup of its thread, while
// the process runs its exit handlers; OpenSSL's own exit handler then frees what that cleanup
// reads, and the program crashes on its way out. OpenSSL leaves that handler out when its first
// initialisation says so; the end of the process frees the memory anyway. The library is loaded
// here, not linked, so that a start that needs no TLS yet does not load it.
void prepareTlsLibrary();

// The system's trusted certificates and those of `caFile` (none when it is empty).
QSslConfiguration tlsConfiguration(const QString& caFile);

} // namespace quirevo
