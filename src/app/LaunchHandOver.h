#pragma once

#include "app/AppCommand.h"
#include "platform/InstanceLock.h"

#include <QString>

#include <memory>
#include <optional>

// What a launch does before anything of the GUI exists: it hands its request to the running Pelicarta
// (what desktop shortcuts, `--quit` and a second start do), answers `--help` or a wrong command line, or
// finds that it is to become the running Pelicarta. QtCore only: the launcher (`app/Launcher.cpp`) is
// built from this, and a launch that hands over loads no other library.
namespace LaunchHandOver {

struct Outcome {
    // The launch ends here, with this status.
    std::optional<int> exitStatus;
    // What the launch asks for; none when the application object must read the arguments first (options
    // of Qt's own, `--check`).
    std::optional<AppCommand> command;
    // Held when this launch is to become the running instance.
    std::unique_ptr<platform::InstanceLock> lock;
};

Outcome beforeTheGui(int argc, char *argv[]);

// A running Pelicarta (or one starting right now) takes the request, or this launch takes the lock and
// is to become it. The exit status of a launch that ends here; none for the one that goes on to run.
std::optional<int> claimOrEnd(platform::InstanceLock &lock, const AppCommand &command);

// What a command line that cannot be carried out ends with: the usage.
int endWithUsage(const std::optional<AppCommand> &command, const QString &error);

// Without the lock and the socket no later launch would find this one: each would run a copy of its own.
int cannotStart(const QString &socketPath);

} // namespace LaunchHandOver
