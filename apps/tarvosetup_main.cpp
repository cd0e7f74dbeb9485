// TarvoSetup: the product CD's launcher, working on a sandbox machine folder.
#include "display_check.h"
#include "forms.h"
#include "launcher.h"
#include "qt_platform.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    const setup::CommandWord word = setup::ParseCommandWord(argc, argv);
    const std::filesystem::path machine = installer::MachineRoot();
    // CLEAN comes before the lock and the display check, so it needs neither a window nor the
    // absence of a running launcher.
    if (word == setup::CommandWord::Clean) {
        std::string failure;
        if (setup::Clean(machine, &failure)) return 0;
        std::fprintf(stderr, "tarvosetup: CLEAN: %s\n", failure.c_str());
        return 1;
    }
    // The command words run beside a launcher; a second launcher does not.
    installer::InstanceLock lock;
    // A command word short-circuits the test and never takes the lock; a second launcher ends
    // quietly with 0.
    if (word == setup::CommandWord::None && !lock.Acquire()) return 0;

    // Without a display, RESTORE says its result on stderr and the menu cannot open.
    if (!HaveDisplay()) {
        if (word == setup::CommandWord::Restore) {
            installer::LinuxPlatform platform;
            std::string failure;
            // The exit code rests on the failure text alone: empty means 0.
            setup::Restore(machine, platform, &failure);
            return failure.empty() ? 0 : 1;
        }
        std::fprintf(stderr, "tarvosetup: no display to show the setup menu on %s\n",
                     DisplayProblem().c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(setup::kProgramName);
    QApplication::setApplicationVersion(setup::kProgramVersion);
    // Qt would otherwise leave exec() when the last window closes; now the loop runs until
    // something quits it explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    setup::QtPlatform platform;
    if (word == setup::CommandWord::Restore) {
        std::string failure;
        setup::Restore(machine, platform, &failure);
        return failure.empty() ? 0 : 1;
    }

    const installer::Registry registry(machine);
    // The two forms need each other: form2 takes form1 in its constructor, form1 gets form2
    // afterwards by pointer. Both live on this stack frame until exec() returns.
    setup::TForm1 form1(platform, registry);
    setup::TForm2 form2(platform, registry, form1, installer::ApplicationDir());
    form1.SetMenu(&form2);
    if (!form2.Create()) return 0;
    setup::TDlgWarning1 dlgWarning1(platform, registry);
    setup::TDlgWarning2 dlgWarning2;
    // The dialogs are handed over before the event loop starts, so no click can reach form2
    // without them.
    form2.SetDialogs(&dlgWarning1, &dlgWarning2);
    form1.showMaximized();
    return QApplication::exec();
}
