#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

// The processor time a process has had, all its threads together: what work got done, however long
// it waited for a processor on a busy machine. Any thread.
namespace platform::ProcessorTime {

std::chrono::nanoseconds ofThisProcess();

// Another process's (one of this user's), or nothing when it has gone or cannot be read.
std::optional<std::chrono::nanoseconds> ofProcess(qint64 pid);

} // namespace platform::ProcessorTime
