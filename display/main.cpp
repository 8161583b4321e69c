// The display program.
#include "common/program/commandline.h"
#include "platform/singleinstance.h"
#include "platform/x11start.h"
#include "display/settings/hotkeyslots.h"
#include "display/shell/splash.h"
#include "display/engine/mirrorcontroller.h"
#include "display/shell/startcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QElapsedTimer sinceEntry;
    sinceEntry.start();
    // --version and --help answer without a display; --command NAME hands a
    // hotkey's command to the running copy (a desktop shortcut's way in).
    mirovex::ProgramUsage usage{
        "mirovex", "Mirovex",
        "Shows the desktop, an area, a window, a magnifier or the clipboard on a second display.", "", ""};
    for (const auto& slot : mirovex::hotkeys::slotTable())
        usage.commands.emplace_back(slot.command, slot.label);
    std::string command;
    const int early = mirovex::handleCommandLine(argc, argv, usage, nullptr, &command);
    if (early >= 0)
        return early;
    const std::optional<mirovex::hotkeys::Slot> commandSlot =
        mirovex::hotkeys::slotOfCommand(QString::fromStdString(command));
    if (!mirovex::platform::prepareX11("Mirovex", "Mirovex"))
        return 1;

    // One running copy per executable and display, decided before anything
    // is shown. A second copy brings the first one forward and leaves.
    mirovex::platform::SingleInstance lock;
    const QString folder = mirovex::platform::runtimeFolder(QStringLiteral("Mirovex"));
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString lockPath = mirovex::platform::lockFilePath(folder, QStringLiteral("Mirovex"), executable,
                                                             QString::fromLocal8Bit(qgetenv("DISPLAY")));
    switch (folder.isEmpty() ? mirovex::platform::SingleInstance::Outcome::NoLock : lock.acquire(lockPath)) {
    case mirovex::platform::SingleInstance::Outcome::AlreadyRunning: {
        const auto window = mirovex::platform::SingleInstance::publishedWindow(lockPath, 2000);
        const std::uint32_t code = commandSlot ? std::uint32_t(*commandSlot) + 1 : 0;
        const bool sent = window && mirovex::platform::sendRaiseRequest(*window, code);
        // A command that goes nowhere says so: the shortcut did nothing.
        if (!sent && commandSlot) {
            std::fprintf(stderr, "Mirovex: the running copy could not be reached; \"%s\" did not run.\n",
                         command.c_str());
            return 1;
        }
        return 0;
    }
    case mirovex::platform::SingleInstance::Outcome::NoLock:
        std::fprintf(stderr, "Mirovex: no lock file could be made (%s); a second copy would not be noticed.\n",
                     qPrintable(folder.isEmpty() ? QStringLiteral("no private runtime folder") : lockPath));
        break;
    case mirovex::platform::SingleInstance::Outcome::First:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirovex"));
    QApplication::setApplicationVersion(QString::fromLatin1(mirovex::programVersion()));
    QApplication::setDesktopFileName(QStringLiteral("Mirovex"));
    // The program lives in its toolbar and tray and ends only through its
    // own exit path.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});

    auto splash = std::make_unique<mirovex::TSplashScreen>();
    splash->show();
    splash->repaint();
    mirovex::StartController start(lock.held() ? &lock : nullptr, splash.get());
    splash.reset();
    start.showShell();
    QObject::connect(&start, &mirovex::StartController::exitRequested, &app, [] {
        // exit(), not quit(): quit() first asks every window to close, and
        // the target window's close only puts it away.
        QApplication::exit(0);
    });
    QTimer::singleShot(0, &start, [&] {
        if (qEnvironmentVariableIsSet("MIROVEX_TIMING"))
            std::fprintf(stderr, "Mirovex: start-up work %lld ms\n", static_cast<long long>(sinceEntry.elapsed()));
        start.firstActivation();
        // A command that started the program runs once it is up, as the
        // running copy would run it.
        if (!command.empty())
            start.runCommand(QString::fromStdString(command));
    });
    const int status = app.exec();
    if (qEnvironmentVariableIsSet("MIROVEX_TIMING"))
        std::fprintf(stderr, "Mirovex: %llu frames shown\n",
                     static_cast<unsigned long long>(start.mirror().frameLoop().framesShown()));
    return status;
}
