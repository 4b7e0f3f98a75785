// Other programs keeping the machine busy beside a benchmark, and the processor time the benchmark's
// own threads got meanwhile.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Busy programs: child processes that compute without pause until they are ended; the scheduler
// places them as it places any program's threads.
struct BusyPrograms {
    std::vector<pid_t> children;

    explicit BusyPrograms(int count)
    {
        for (int k = 0; k < count; ++k) {
            const pid_t child = fork();
            if (child == 0) {
                for (volatile unsigned long spin = 0;; spin = spin + 1) {}
            }
            if (child > 0) children.push_back(child);
        }
    }
    ~BusyPrograms()
    {
        for (pid_t child : children) kill(child, SIGKILL);
        for (pid_t child : children) waitpid(child, nullptr, 0);
    }
    BusyPrograms(const BusyPrograms&) = delete;
    BusyPrograms& operator=(const BusyPrograms&) = delete;
};

// The processor time of the benchmark's own threads (its children not counted), in seconds.
inline double OwnProcessorSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec) +
           1e-6 * (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec));
}
