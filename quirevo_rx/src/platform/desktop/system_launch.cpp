#include "system_launch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>

namespace quirevo {

using namespace Qt::StringLiterals;

void launchWatched(const QString& program, const QStringList& arguments, std::function<void()> failed) {
    // The process belongs to the application: it may run as long as the program it started.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        if ((code != 0 || status != QProcess::NormalExit) && *report) {
            (*report)();
        }
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) {
            return; // finished() follows
        }
        if (*report) {
            (*report)();
        }
        process->deleteLater();
    });
    process->start();
}

bool launchWithSystem(const QUrl& target, std::function<void()> failed, const QString& helper) {
#if defined(Q_OS_LINUX)
    // QDesktopServices starts xdg-open detached and so never learns that it found no program.
    launchWatched(helper.isEmpty() ? u"xdg-open"_s : helper,
                  {target.isLocalFile() ? target.toLocalFile() : target.toString(QUrl::FullyEncoded)},
                  std::move(failed));
    return true;
#else
    Q_UNUSED(helper);
    if (QDesktopServices::openUrl(target)) {
        return true;
    }
    if (failed) {
        failed();
    }
    return false;
#endif
}

} // namespace quirevo
