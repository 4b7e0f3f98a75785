// SIGTERM and SIGINT caught into one flag that the program's steps poll. The handler only stores the
// signal (a lock-free atomic store is safe in a handler) and hands both signals back to their default
// action, so that a second one ends a program that does not stop in time.
#include "platform/os/termination.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace {

std::atomic<int> s_Signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only store a lock-free value");

void RestoreDefaultAction(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

extern "C" void OnTerminationSignal(int signal)
{
    int none = 0;
    s_Signal.compare_exchange_strong(none, signal);
    RestoreDefaultAction(SIGTERM);
    RestoreDefaultAction(SIGINT);
}

}  // namespace

int CatchTerminationSignals()
{
    int ok = 1;
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) != 0) {
            ok = 0;
            continue;
        }
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGINT);
        // Interrupted reads and writes start again: the steps see the request when they poll.
        action.sa_flags = SA_RESTART;
        if (sigaction(signal, &action, nullptr) != 0) ok = 0;
    }
    return ok;
}

int GetTerminationSignal() { return s_Signal.load(); }

const char* GetTerminationSignalName()
{
    switch (s_Signal.load()) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "";
    }
}

void ResetTerminationSignals()
{
    RestoreDefaultAction(SIGTERM);
    RestoreDefaultAction(SIGINT);
    s_Signal.store(0);
}
