#pragma once

// Events posted to the main thread and never delivered, as the application object goes.
//
// Qt deletes them then while it holds the lock that posting an event takes. A queued continuation of a
// future (a picture decoded just as the event loop ended) cancels its promise as it is deleted, which
// posts to whatever watches that promise's future on this thread: the process would wait for itself
// for ever, its work done and its files written, and a later launch would find it still there.
namespace platform::PostedEvents {

// Deletes the events waiting for the calling thread without that lock, and those their deletion posts.
// Main thread.
void discard();

// Has `discard` run as the application object goes, after every clean-up registered later (the pools
// drained there may still post). Call it once the application object is made, before anything else
// registers one.
void discardAtTheEnd();

} // namespace platform::PostedEvents
