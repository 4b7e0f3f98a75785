// The current tool is switched by two sides: the view's list of mounted tools (UI thread) on one, and
// on the other the simulation thread, which cuts with the current tool and changes it at tool changes
// (the other-tools interference check among them). Each side waits, polling every 10 ms, while the
// other is active, and raises its own flag in the same indivisible step as the test.
#pragma once
#include <atomic>

extern std::atomic<int> g_OtherToolsCheckActive;  // 1 while the other-tools check switches tools
extern std::atomic<int> g_RunToolsInUse;          // 1 while a run may cut or change the current tool
extern std::atomic<int> g_ToolListBuilding;       // 1 while the view builds the mounted-tools list

// Waits until the simulation side is idle and raises g_ToolListBuilding (UI thread).
void BeginToolListBuilding();
void EndToolListBuilding();
// Waits until the view is idle and raises g_OtherToolsCheckActive (simulation thread).
void BeginOtherToolsCheck();
void EndOtherToolsCheck();
// Waits until the view is idle and raises g_RunToolsInUse (simulation thread: a run holds the tools
// from its start to its end, and lets go of them while it waits for a display or at a stop).
void BeginRunToolUse();
void EndRunToolUse();
