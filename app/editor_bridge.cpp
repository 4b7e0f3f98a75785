// The editors of the setting and definition files: the file is handed to the editor program the
// settings name for it, quoted when its path holds a blank.
#include "app/editor_bridge.h"

#include <cstring>
#include <string>

#include "platform/os/process.h"

int LaunchEditorQuoted(WindowHandle, const char* program, const char* file)
{
    if (program == nullptr || program[0] == '\0' || file == nullptr || file[0] == '\0') return 0;
    // The parameters are split into words at blanks: a path with a blank goes in quotes, for every
    // editor, so that the editor gets it as one name.
    std::string parameter = file;
    if (std::strchr(file, ' ') != nullptr || std::strchr(file, '\t') != nullptr) parameter = "\"" + parameter + "\"";
    return StartProgram(program, parameter.c_str()) == 1;
}
