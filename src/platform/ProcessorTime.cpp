#include "platform/ProcessorTime.h"

#include <QByteArray>
#include <QByteArrayView>

#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace platform::ProcessorTime {

std::chrono::nanoseconds ofThisProcess() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return {};
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::optional<std::chrono::nanoseconds> ofProcess(qint64 pid) {
    if (pid <= 0) return std::nullopt;
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    // "pid (name) state ppid …": the name may hold spaces and parentheses, so the fields are counted
    // from its last ')'. utime and stime are the 14th and 15th fields, in clock ticks.
    const QByteArrayView stat(buffer, n);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 > stat.size()) return std::nullopt;
    const QList<QByteArray> fields = stat.sliced(close + 2).toByteArray().split(' ');
    if (fields.size() < 13) return std::nullopt;
    bool userOk = false, systemOk = false;
    const qulonglong ticks = fields[11].toULongLong(&userOk) + fields[12].toULongLong(&systemOk);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!userOk || !systemOk || perSecond <= 0) return std::nullopt;
    return std::chrono::nanoseconds(qint64(ticks) * (1'000'000'000 / perSecond));
}

} // namespace platform::ProcessorTime
