// The exclusion of the two sides that switch the current tool: one lock makes each test-and-raise one
// indivisible step; the waits poll every 10 ms outside the lock.
#include "simulation/tool_switch_lock.h"

#include <mutex>

#include "platform/os/clock.h"

std::atomic<int> g_OtherToolsCheckActive{0};
std::atomic<int> g_RunToolsInUse{0};
std::atomic<int> g_ToolListBuilding{0};

namespace {

std::mutex s_ToolSwitchLock;

// Raises mine once every flag of others is 0, testing and raising under the lock.
void WaitAndRaise(std::atomic<int>* const* others, int count, std::atomic<int>& mine)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(s_ToolSwitchLock);
            int idle = 1;
            for (int i = 0; i < count; ++i) idle = idle && others[i]->load() == 0;
            if (idle) {
                mine.store(1);
                return;
            }
        }
        SleepMs(10);
    }
}

// Lowered under the lock too, so that the other side's test sees it with what it guarded.
void Lower(std::atomic<int>& mine)
{
    std::lock_guard<std::mutex> guard(s_ToolSwitchLock);
    mine.store(0);
}

}  // namespace

void BeginToolListBuilding()
{
    std::atomic<int>* const simulation[] = {&g_OtherToolsCheckActive, &g_RunToolsInUse};
    WaitAndRaise(simulation, 2, g_ToolListBuilding);
}
void EndToolListBuilding() { Lower(g_ToolListBuilding); }

void BeginOtherToolsCheck()
{
    std::atomic<int>* const view[] = {&g_ToolListBuilding};
    WaitAndRaise(view, 1, g_OtherToolsCheckActive);
}
void EndOtherToolsCheck() { Lower(g_OtherToolsCheckActive); }

void BeginRunToolUse()
{
    std::atomic<int>* const view[] = {&g_ToolListBuilding};
    WaitAndRaise(view, 1, g_RunToolsInUse);
}
void EndRunToolUse() { Lower(g_RunToolsInUse); }
