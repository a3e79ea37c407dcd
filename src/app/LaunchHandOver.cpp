#include "app/LaunchHandOver.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace LaunchHandOver {

namespace {

// How long a `--quit` launch waits for the running instance to end: beyond the instance's own
// bounded wait for the captures it is still writing.
constexpr int kQuitWaitMs = 120'000;

// The arguments as the program got them, before any application object reads them.
QStringList argumentsOf(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int cannotStart(const QString &socketPath) {
    if (socketPath.isEmpty())
        std::fprintf(stderr, "Pelicarta cannot start: it found no private folder it may write in for its "
                             "socket ($XDG_RUNTIME_DIR, the temporary folder or the cache folder).\n");
    else
        std::fprintf(stderr, "Pelicarta cannot start: it cannot make its socket %s.\n", qPrintable(socketPath));
    return 1;
}

std::optional<int> claimOrEnd(platform::InstanceLock &lock, const AppCommand &command) {
    using Role = platform::InstanceLock::Role;
    switch (lock.claim(command.message())) {
    case Role::handedOver:
        if (!lock.refusal().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(lock.refusal()));
            return 1;
        }
        // A script that quits Pelicarta and starts it again finds it gone. The instance bounds its
        // own end; this wait only keeps a launch from outliving a stuck one.
        if (command.kind == AppCommand::Kind::quit && !lock.waitForEnd(kQuitWaitMs)) {
            std::fprintf(stderr, "The running Pelicarta has not ended after %d s.\n", kQuitWaitMs / 1000);
            return 1;
        }
        return 0;
    case Role::primary: break;
    case Role::unavailable: return cannotStart(lock.socketPath());
    }
    if (command.kind == AppCommand::Kind::quit) {
        std::fprintf(stderr, "Pelicarta is not running.\n");
        return 0;
    }
    return std::nullopt;
}

int endWithUsage(const std::optional<AppCommand> &command, const QString &error) {
    if (command) {
        std::printf("%s\n", qPrintable(AppCommand::usage()));
        return 0;
    }
    std::fprintf(stderr, "%s\n%s\n", qPrintable(error), qPrintable(AppCommand::usage()));
    return 2;
}

Outcome beforeTheGui(int argc, char *argv[]) {
    // Arguments this cannot read (options of Qt's own, say) are read once the application object has
    // taken those out.
    const QStringList rawArguments = argumentsOf(argc, argv);
    const bool qtMayRead = std::any_of(rawArguments.cbegin() + 1, rawArguments.cend(), [](const QString &word) {
        return word.startsWith(QLatin1Char('-')) && !AppCommand::isOwnOption(word);
    });
    Outcome outcome;
    if (rawArguments.contains(QStringLiteral("--check"))) return outcome;
    QString error;
    outcome.command = AppCommand::fromArguments(rawArguments, &error);
    if (!outcome.command) {
        if (!qtMayRead) outcome.exitStatus = endWithUsage(outcome.command, error);
        return outcome;
    }
    if (outcome.command->kind == AppCommand::Kind::help) {
        outcome.exitStatus = endWithUsage(outcome.command, {});
        return outcome;
    }
    outcome.lock = std::make_unique<platform::InstanceLock>();
    outcome.exitStatus = claimOrEnd(*outcome.lock, *outcome.command);
    return outcome;
}

} // namespace LaunchHandOver
