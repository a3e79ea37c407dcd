#include "app/AppCommand.h"
#include "app/AppWiring.h"
#include "app/EventLoopWatchdog.h"
#include "app/LaunchHandOver.h"
#include "app/Log.h"
#include "app/PelicartaApp.h"
#include "brand/LogoRenderChild.h"
#include "brand/LogoRenderProcess.h"
#include "core/TextReaderChild.h"
#include "core/UnreadableSettings.h"
#include "history/RecentsStore.h"
#include "platform/InstanceLock.h"
#include "platform/Memory.h"
#include "platform/PostedEvents.h"
#include "platform/ReadingJournal.h"
#include "platform/ScreenServices.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/TextEngine.h"
#include "platform/ThreadPriority.h"
#include "widgets/Appearance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// How long the orderly end waits for the pools' last work. Every capture is on disk by then (the
// recents store finished or left its encodings as the event loop ended); what may still run is work
// nobody waits for any more (a copy's picture, an encoding left to the waiting folder) at a lowered
// priority, which a loaded machine may give a sliver of a processor: past this the process ends
// without it.
constexpr int kEndWaitMs = 3'000;
// Without the display the event loop is gone with the store's own end: the encodings under way are
// what writes their captures.
constexpr int kEncodingsEndWaitMs = 30'000;

// Until every pool is idle (a screen read, the shared pool, the bulk threads: work on one starts work on
// another), for at most `ms`; whether they are. Their work uses the application object and the display
// connection, which go once main returns.
bool drainPools(int ms) {
    const auto idle = [](int wait) {
        return platform::ScreenServices::waitForReads(wait) && QThreadPool::globalInstance()->waitForDone(wait) &&
               platform::bulkThreads().waitForDone(wait);
    };
    const QDeadlineTimer deadline(ms);
    while (!idle(0)) {
        if (deadline.hasExpired()) return false;
        idle(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

// Set while the event loop runs: an `exit` then comes from inside it, as Qt's own when the display
// server has gone away.
bool inEventLoop = false;

// Such an exit would destroy what running work still uses: the captures being written finish, and the
// process ends without the destructors.
void endWithinEventLoop() {
    if (!inEventLoop) return;
    inEventLoop = false;
    qCWarning(lcApp, "ending from inside the event loop: the display server may have gone away");
    // Every capture taken is kept: what the writer holds in memory waits on disk for the next start.
    RecentsStore::shared().writer().saveHeld();
    if (drainPools(kEncodingsEndWaitMs)) platform::ReadingJournal::close();
    else qCWarning(lcApp, "ending with work still running");
    std::fflush(nullptr);
    std::_Exit(1);
}

// Qt says this on the GUI thread just before it calls `exit` when the display server has gone away. By
// then, `exit` would already have destroyed Qt's statics created after `endWithinEventLoop` was
// registered (a gradient cache a backplate being drawn still uses), so the end starts here instead.
QtMessageHandler previousMessageHandler = nullptr;
void endWhenTheDisplayIsLost(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (previousMessageHandler) previousMessageHandler(type, context, message);
    if (inEventLoop && type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        endWithinEventLoop();
}

} // namespace

int main(int argc, char *argv[]) {
    platform::Memory::configureForResidentProcess();
    // Past a file-size limit (ulimit -f) a write fails like one on a full disk, instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    const bool reader = TextReaderChild::isRequested(argc, argv);
    const bool logoRenderer = LogoRenderChild::isRequested(argc, argv);
    if (reader || logoRenderer) {
        platform::ensureSingleThreadedOpenMP(argc, argv);
        // A helper process ends with its parent, which may still need it while it ends in order: a
        // Ctrl+C in the terminal reaches the whole process group.
        std::signal(SIGINT, SIG_IGN);
    }
    if (reader) {
        // The history's reader process: no display, no window, no second instance check.
        QCoreApplication readerApp(argc, argv);
        platform::PostedEvents::discardAtTheEnd();
        return TextReaderChild::run(QCoreApplication::arguments());
    }
    // The logo render process: one document drawn under its parent's limits, no display.
    if (logoRenderer) return LogoRenderChild::run(argc, argv);

    // A launch that hands its request to the running Pelicarta does so before anything of the GUI is
    // built. The launcher has done it when it started this program, handing its lock on, which this
    // only takes up again; the program started by its own name does it here.
    LaunchHandOver::Outcome early = LaunchHandOver::beforeTheGui(argc, argv);
    if (early.exitStatus) return *early.exitStatus;
    std::optional<AppCommand> command = std::move(early.command);
    std::unique_ptr<platform::InstanceLock> lock = std::move(early.lock);
    // This launch is the instance (or reads its arguments below), whose text engine must find OpenMP
    // kept to one thread from the process's start: the restart that sees to it closes the lock, which
    // the restarted launch claims again.
    platform::ensureSingleThreadedOpenMP(argc, argv);

    LogoRenderProcess::setDefaultProgram(LogoRenderProcess::thisProgram());
    EventLoopWatchdog::Application app(argc, argv);
    platform::PostedEvents::discardAtTheEnd();
    QApplication::setApplicationName(QStringLiteral("Pelicarta"));
    QApplication::setOrganizationName(QStringLiteral("Pelicarta"));
    QApplication::setDesktopFileName(QStringLiteral("pelicarta"));
    QApplication::setQuitOnLastWindowClosed(false);
    Appearance::apply(app);

    if (app.arguments().contains(QStringLiteral("--check"))) {
        // Loading the settings surfaces an unreadable file, or unreadable values in it, in the log.
        UnreadableSettings::shared();
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
        return QApplication::exec();
    }

    if (!lock) {
        QString error;
        command = AppCommand::fromArguments(app.arguments(), &error);
        if (!command || command->kind == AppCommand::Kind::help) return LaunchHandOver::endWithUsage(command, error);
        lock = std::make_unique<platform::InstanceLock>();
        if (const std::optional<int> status = LaunchHandOver::claimOrEnd(*lock, *command)) return *status;
    }
    // Later launches reach this one from here on; until then they wait for it.
    platform::SingleInstance instance(std::move(lock));
    if (!instance.listen()) return LaunchHandOver::cannotStart(instance.socketPath());
    // What the last instance was reading when it crashed goes aside before anything reads our files again.
    const QList<platform::ReadingJournal::SetAside> setAside =
        platform::ReadingJournal::open(platform::ReadingJournal::folderFor(instance.socketPath()));

    // Named, as every pool of ours is, so that a list of the threads tells whose they are.
    QThreadPool::globalInstance()->setObjectName(QStringLiteral("Worker"));
    // Before any work can start a shared thread from a lowered one.
    platform::makeSharedThreadsAtNormalPriority();

    // Soak runs watch the event loop for stretches it could not turn.
    std::optional<EventLoopWatchdog> watchdog;
    if (qEnvironmentVariableIsSet("PELICARTA_WATCHDOG")) watchdog.emplace();

    // A logout, a shutdown or Ctrl+C ends the application as "Sair" and `--quit` do, keeping every capture.
    platform::TerminationSignals endSignals;
    PelicartaApp pelicarta(&instance);
    QObject::connect(&endSignals, &platform::TerminationSignals::received, &pelicarta, &PelicartaApp::quit);
    pelicarta.launch(PelicartaApp::windowOpensFor(*command));
    AppWiring::tellSetAside(setAside, &pelicarta);
    if (command->kind == AppCommand::Kind::capture)
        QTimer::singleShot(0, &pelicarta, [&pelicarta, command] { pelicarta.perform(*command); });
    std::atexit(&endWithinEventLoop);
    previousMessageHandler = qInstallMessageHandler(&endWhenTheDisplayIsLost);
    inEventLoop = true;
    const int status = QApplication::exec();
    inEventLoop = false;
    // The last work ends before the process does (a screen read, a copy's beautifier on the bulk pool,
    // which nothing else waits for); work that could never end (the application's own waits for it are
    // bounded) must not keep the process, and with it the lock every later launch waits for.
    if (!drainPools(kEndWaitMs)) {
        qCWarning(lcApp, "ending with work still running");
        std::fflush(nullptr);
        std::_Exit(status);
    }
    platform::ReadingJournal::close();
    return status;
}
