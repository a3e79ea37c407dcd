// Programs that end at a moment that once went wrong, which the platform tests run.
//
// With "--discard" or nothing: it ends with a future's continuation queued to its main thread and never
// delivered, as the application may when a picture someone watches for is decoded just as its event
// loop ends. With "--discard" it clears such events at the end as the application does; without, Qt
// deletes them under its own lock and the process never ends.
//
// With "--engine-start MS": it ends MS milliseconds after asking for the text engine to be kept ready,
// as the application does when it quits right after showing a quick panel: the engine's start, on a
// thread of its own, may still be loading its module while the process's statics are destroyed.
#include "platform/Module.h"
#include "platform/PostedEvents.h"
#include "platform/TextEngine.h"
#include "platform/TextEngineModule.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <thread>

int main(int argc, char **argv) {
    platform::ensureSingleThreadedOpenMP(argc, argv); // as the application does
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--engine-start")); at > 0 && at + 1 < arguments.size()) {
        // A module brought in before, as a capture's picture codec is.
        platform::Module::resolve("heif", "pelicarta_heif_functions");
        platform::TextEngineModule::setPrepareDelay(std::chrono::milliseconds(0));
        // Kept to the very end, as by a quick panel still on the screen.
        new std::shared_ptr<void>(platform::tesseractEngine().keepReady());
        std::this_thread::sleep_for(std::chrono::milliseconds(arguments[at + 1].toInt()));
        return 0;
    }
    if (arguments.contains(QStringLiteral("--discard"))) platform::PostedEvents::discardAtTheEnd();
    QPromise<int> promise;
    // Continued on the main thread, and watched by an object that lives as long as the process.
    auto *watcher = new QFutureWatcher<int>;
    watcher->setFuture(promise.future().then(&app, [](int value) { return value + 1; }));
    std::thread finisher([&promise] {
        promise.start();
        promise.addResult(1);
        promise.finish();
    });
    finisher.join();
    return 0; // the first continuation is still waiting in the main thread's queue
}
