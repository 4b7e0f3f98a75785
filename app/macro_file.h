// The macro thread (RunMacroFile): a macro file read whole and carried out line by line. The macro
// language is in macro_language.h, its keywords in macro_keywords.h, the state of the macro that runs
// in macro_state.h.
#pragma once

// The macro thread: runs the macro file of the command line or of a drop, line by line (argument
// unused; result 0). A dropped macro runs on a thread of its own (frame_drop.cpp); the command line's
// runs on the automation thread.
int RunMacroFile(void* argument);
