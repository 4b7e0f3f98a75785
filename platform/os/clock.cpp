// Monotonic millisecond clock and sleeps on POSIX.
#include "platform/os/clock.h"
#include <chrono>
#include <thread>

// Reads steady_clock, which never goes backward; its epoch is unspecified, so only differences
// between two readings carry meaning.
uint64_t GetTickCountMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Blocks at least the given time and may oversleep; zero returns at once.
void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
