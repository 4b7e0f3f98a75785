// The controller's memories a pass of the interpreter writes, put back when the pass is over, so that
// the next program finds them as the controller definition (and the user's tables) left them: the
// tool offset memories (G10 L10 to L13, "D-CODE VALUE" and "H-CODE VALUE" AUTO, the DR of a HEIDENHAIN
// tool call) are copied before the pass's first write, the work offset table (G10 L2 and L20, OSP OO88,
// the table-following offsets) is put back from the copy the reset takes (g_RunStartWorkOffsets). The
// interpreter's reset puts back what the last pass left written; the frame does at the end of a run,
// before the user may edit the tables again. Written by the thread that runs the interpreter; the frame
// restores after it has joined the run's thread.
#pragma once

// Before a pass writes a tool offset memory (D, D wear, H, H wear).
void NoteToolOffsetWrite();
// Before a pass writes a row of the work offset table.
void NoteWorkOffsetWrite();
// The memories the last pass wrote, back as they were before it; nothing when it wrote none, or they
// were put back already.
void RestorePassMemories();
