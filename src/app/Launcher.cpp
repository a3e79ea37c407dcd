// `pelicarta`, what desktop shortcuts, the autostart and a user run: it hands a request to the running
// Pelicarta, or becomes it. Handing over is most launches' whole work and needs QtCore and a socket,
// so this is all the program links: the whole program, with its GUI, text engine and codecs, is a
// second executable beside it, which this process becomes (exec: the same process, arguments and lock)
// when there is no Pelicarta to hand over to, or when the arguments need its application object.

#include "app/LaunchHandOver.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The whole program, beside this one (links resolved: the launcher may be reached through one).
std::string wholeProgram() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || size_t(length) >= sizeof self) return PELICARTA_WHOLE_PROGRAM;
    const std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + PELICARTA_WHOLE_PROGRAM;
}

} // namespace

int main(int argc, char *argv[]) {
    LaunchHandOver::Outcome early = LaunchHandOver::beforeTheGui(argc, argv);
    if (early.exitStatus) return *early.exitStatus;
    // No later launch can take the lock between here and the whole program's claim.
    if (early.lock) early.lock->keepAcrossExec();
    // The whole program would otherwise start itself once more to keep the text engine's OpenMP to one
    // thread (platform::ensureSingleThreadedOpenMP).
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    const std::string program = wholeProgram();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Pelicarta cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
