// Fenrik: the data logger's window on the simulated (or real) device.
#include "display_check.h"
#include "form_support.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

int main(int argc, char** argv) {
    if (!HaveDisplay()) return NoDisplayExit("fenrik");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Fenrik");
    fenrik::UseSystemLocale();
    fenrik::SetProgramFolder(fenrik::FromQ(QCoreApplication::applicationDirPath()) + "/");
    // One instance owns the lock; a stale lock of a dead process does not count.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    QLockFile lock(runtime + "/Fenrik.lock");
    lock.setStaleLockTime(0);
    const bool first = lock.tryLock(0);
    fenrik::QtMessageService boxes;
    fenrik::ScopedMessageService scope(&boxes);
    fenrik::TMainForm window(first);
    window.show();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    window.Startup(args);
    return QApplication::exec();
}
