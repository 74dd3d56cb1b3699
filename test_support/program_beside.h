#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace quirevo::test {

// A program of this build: the build puts every program into the folder of the running test.
// Found at run time, so that no folder of the checkout is compiled into the test.
inline QString programBeside(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace quirevo::test
