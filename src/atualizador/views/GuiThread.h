#pragma once

#include <functional>

namespace atualizador::views {

// The GUI thread is the thread that runs the message loop (GuiThread::run). Work posted from any
// thread runs there in posting order, also while a modal loop (a dialog, the system's move loop)
// is running.
//
// The work is kept in a queue of our own: a thread's Windows message queue takes at most 10,000
// posted messages and PostMessage fails beyond that, while downloads post one change per chunk
// from several threads at once. One wake-up of a hidden window is pending at most; modal loops
// dispatch it because it is addressed to a window, not to the thread.
namespace GuiThread {
void post(std::function<void()> work);
// Makes the calling thread the GUI thread (run does it; tests that pump messages themselves too).
void attach();
// Runs the message loop on the calling thread until quit; answers the quit code.
int run();
void quit(int code);
bool isCurrent();
// Runs what is queued now (tests and the shut-down path use it on the GUI thread).
void drain();
}  // namespace GuiThread

}  // namespace atualizador::views
