// Colour files (".CTC"): lines of a colour key and a value that replace the colours they name. The
// reader fills the backup set only; the caller brings it into use (RestoreColourSettings at start-up,
// ApplyColourSettings for a dropped file).
#pragma once

// Copies the set in use into g_ColourSettingsBackup (SaveColourSettings) and applies every line of the
// file whose start names a colour key (any case; the value starts one character after the key) to that
// backup. Result 1 when the file was read, 0 when it cannot be opened (then nothing changes). A value
// whose numbers cannot be read leaves its colour as it was and is named by the file, the line and the
// key among the refused values (refused_values.h).
int ReadColourFile(const char* path);
