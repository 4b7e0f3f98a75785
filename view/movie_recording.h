// AVI movies of cutting runs and their settings dialog (template 284). The simulation thread opens the
// movie at a run's start (OpenMovieRecording, through g_OpenRunMovieHook, installed at start-up); the UI
// thread adds a frame of the view whenever the run reaches a moment the settings ask for and closes the
// movie at the run's end. Frames are uncompressed 24-bit pictures of the view at 1 frame per second, or
// 5 when a frame is taken per block or per repaint.
#pragma once
#include <string>

#include "platform/ui/ui_types.h"

// The view's size as the movies see it: the view publishes it at each resize (UI thread) so that the
// simulation thread can size a movie it opens.
void PublishViewSizeForMovies(int width, int height);

// The movie's file name: "QUMBRA.AVI", or with autoName and an NC file chosen the NC file's name with
// everything after its first "." replaced by "AVI" (".AVI" appended when it has none). Never cut.
std::string MakeMovieFileName(int autoName);
// The movie's path: the file name in the movie folder, or in the NC folder when that is empty.
std::string MakeMoviePath();

// Simulation thread, at a run's start: creates the movie (a temporary file; an older movie of that
// name is replaced only when the new one is closed) for frames of the view's present size and
// publishes the recording to the UI thread. Nothing is recorded when the view has no size, the path
// cannot be made, or a recording is still open; nothing is reported.
void OpenMovieRecording();
// UI thread, after the view was repainted during a run, at a stop and at the end of a run: adds a frame
// when the run reached a chosen moment (a new tool, tool axis or block since the last call, or every
// call with "Update"); after an alarm step every moment counts as reached. No frame while the frame
// window is minimised or the view no longer has the movie's size. A write error or a full file (2 GiB)
// ends the recording: the movie is closed at once.
void WriteMovieFrameIfChanged();
// UI thread, at the end of a run (whatever the options are then): closes the movie the run opened.
void CloseMovieRecording();
// 1 while a movie is being recorded (UI thread).
int IsMovieRecording();
// Frames written to the movie being recorded (0 when none) (UI thread).
int CountMovieFrames();

// The movie settings dialog (command 32907): the four frame moments, automatic naming and whether the
// floating panels stay on screen for a frame. Returns 1 on OK (the settings stored), 0 on Cancel.
int RunMovieSettingsDialog(WindowHandle owner);
// Its dialog procedure.
intptr_t MovieSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
