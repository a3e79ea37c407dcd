// A program that ends with a future's continuation queued to its main thread and never delivered, as the
// application may when a picture someone watches for is decoded just as its event loop ends. With "--discard" it clears such
// events at the end as the application does; without, Qt deletes them under its own lock and the
// process never ends.
#include "platform/PostedEvents.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <thread>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--discard"))) platform::PostedEvents::discardAtTheEnd();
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
