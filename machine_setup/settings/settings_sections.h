// Reading helpers and the simple sections of the settings file ("OUTPUTdata", "ExecEditor",
// "ExecSelf", "Video", "Mouse", "Save"), used by the settings file reader in its fixed order.
#pragma once

const int SETTINGS_VALUE_SIZE = 1024;  // longest value read from the settings file, zero included
const int SETTINGS_NAME_SIZE = 258;    // data-file names read from the settings file

// The value of key in section of g_IniFilePath (defaultText when the file or key is missing), cut to
// outSize - 1 characters.
void ReadIniValue(const char* section, const char* key, const char* defaultText, char* out, int outSize);
// Sets key in section of g_IniFilePath to value unless the file reads so already (defaultText when the
// key is missing; compared without regard to case): a choice that stands as it was leaves the file as
// it is. Returns 1 when the file reads value afterwards.
int WriteIniValueWhenChanged(const char* section, const char* key, const char* defaultText, const char* value);
// The same for a path, which is never cut (every "\" read as the separator "/"): a value that does not
// fit outSize is not taken (out gets defaultText, the key is noted with NoteSettingsPathTooLong).
// Returns 1 when the value fit.
int ReadIniPath(const char* section, const char* key, const char* defaultText, char* out, int outSize);

void ReadOutputDataSection();
// "EXEC_PROGRAM" and "EXEC_OPTION" pass through the editor plug-in's entry points when it has them.
void ReadExecEditorSection();
void ReadExecSelfSection();
void ReadVideoSection();
void ReadMouseSection();
// Integers; the window rectangle is not read when the command line gave one.
void ReadSaveSection();

// Puts every variable of these sections back to its program start value.
void ResetSettingsSections();
