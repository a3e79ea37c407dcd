#include "platform/PostedEvents.h"

#include <QCoreApplication>

namespace platform::PostedEvents {

namespace {
// A deletion posts to the watchers and the next continuation of its future, whose own deletion may post
// again: our chains are a few links long.
constexpr int kPasses = 16;
} // namespace

void discard() {
    for (int pass = 0; pass < kPasses; ++pass) QCoreApplication::removePostedEvents(nullptr);
}

void discardAtTheEnd() {
    // Clean-ups run in the reverse order of their registration: this one last.
    qAddPostRoutine(&discard);
}

} // namespace platform::PostedEvents
