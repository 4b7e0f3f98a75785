// Waiting in tests for what the program reports. A test waits for a state (a file renamed into place, a
// flag, a window, a process that ended), never for a stretch of wall-clock or processor time: on a
// machine loaded by other work any stretch can pass before the state comes. The only limit is a hang
// guard of minutes, after which the test fails instead of hanging.
#pragma once
#include <chrono>
#include <thread>

namespace test_waits {

// How long a wait may last before the test takes what it waits for as never coming.
constexpr unsigned kHangGuardMs = 300000;

// Polls done() every pollMs until it holds or the hang guard ran out: true when it holds.
template <typename Done>
bool WaitUntil(Done done, unsigned pollMs = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

}  // namespace test_waits
