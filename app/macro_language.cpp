// The texts of macro lines: a file argument at its column, the path macros $(ncdir) and $(workdir), the
// check letters of SET_INTERFERENCE_CHECK and the key a KEY line presses.
#include "app/macro_language.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/paths.h"

int ExpandPathMacros(const char* source, char* out, int size)
{
    if (size <= 0) return 0;
    int n = 0;
    int fits = 1;
    auto put = [&](const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            if (n >= size - 1) {
                fits = 0;
                return;
            }
            out[n++] = text[i];
        }
    };
    for (const char* p = source; *p != '\0';) {
        if (p[0] != '$' || p[1] != '(') {
            put(p++, 1);
            continue;
        }
        const char* close = std::strchr(p + 2, ')');
        if (close == nullptr) break;  // an unclosed macro ends the text
        const size_t length = static_cast<size_t>(close - (p + 2));
        const char* folder = nullptr;
        // The name is read whole: "$(ncdirs)" is no "$(ncdir)".
        if (length == 5 && StartsWithWordNoCase(p + 2, "ncdir"))
            folder = g_NcFolder;
        else if (length == 7 && StartsWithWordNoCase(p + 2, "workdir"))
            folder = g_DmeFolder;
        p = close + 1;
        if (folder != nullptr && folder[0] != '\0') {
            // A folder setting without its closing separator still joins the name after the macro.
            const size_t f = std::strlen(folder);
            put(folder, f);
            if (!EndsWithPathSeparator(folder) && *p != '\0' && !IsPathSeparator(*p)) put("/", 1);
        }
    }
    if (!fits) n = 0;
    out[n] = '\0';
    return fits;
}

int ParseInterferenceCheckLetters(const char* text)
{
    const char* p = text + std::strspn(text, " \t");
    if (*p == '\0') return 0;
    const char* tables[4] = {"NYS", "NOCYS", "NOYS", "NOYS"};
    int values[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && *p != '\0'; ++k, ++p) {
        const char* at = std::strchr(tables[k], *p);
        if (at == nullptr) return 0;
        values[k] = static_cast<int>(at - tables[k]);
    }
    if (*p != '\0') return 0;  // a fifth letter, or text after the four
    g_InterferenceCheck = values[0];
    g_ArborCheck = values[1];
    g_HeightCheck = values[2];
    g_ChipWidthCheck = values[3];
    return 1;
}

int MacroKeyCode(const char* line, int* toView)
{
    *toView = 0;
    // The key is what follows the blank after KEY, up to the line's end (blanks after it not counted):
    // one character, or F1 to F9 in either case.
    if (std::strlen(line) < 5 || (line[3] != ' ' && line[3] != '\t')) return -1;
    size_t length = std::strcspn(line + 4, "\r\n");
    while (length > 1 && (line[4 + length - 1] == ' ' || line[4 + length - 1] == '\t')) --length;
    const unsigned char c = static_cast<unsigned char>(line[4]);
    if (length == 2 && (c == 'F' || c == 'f') && line[5] >= '1' && line[5] <= '9') {
        *toView = 1;
        return line[5] + 63;  // VK_F1 is 112
    }
    // One visible character of the ASCII range: a blank, a control character or a byte of a longer
    // character is no key a macro can press.
    if (length != 1 || c < 0x21 || c > 0x7E) return -1;
    if (c == 'M' || c == 'Z' || c == 'm' || c == 'z') return 0;
    // The key of a letter is its capital's code: a lower-case code would be a function key's.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    return c;
}

const char* ParseMacroFileArgument(const char* text, char* out, int size, int* tooLong)
{
    if (tooLong != nullptr) *tooLong = 0;
    if (text[0] != ' ' && text[0] != '\t') return nullptr;
    const char* p = text + std::strspn(text, " \t");
    const char* end;
    size_t length;
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        if (close == nullptr) return nullptr;
        ++p;
        length = static_cast<size_t>(close - p);
        end = close + 1;
    } else {
        length = std::strcspn(p, "\r\n");
        end = p + std::strlen(p);
    }
    if (length == 0) return nullptr;
    // A name is taken whole or not at all, as written and with its path macros expanded.
    if (length >= kPathSize) {
        if (tooLong != nullptr) *tooLong = 1;
        return nullptr;
    }
    char argument[kPathSize];
    std::memcpy(argument, p, length);
    argument[length] = '\0';
    std::vector<char> expanded(static_cast<size_t>(size > 0 ? size : 1));
    if (!ExpandPathMacros(argument, expanded.data(), size)) {
        if (tooLong != nullptr) *tooLong = 1;
        return nullptr;
    }
    std::memcpy(out, expanded.data(), std::strlen(expanded.data()) + 1);
    UseSlashSeparators(out);  // "\" is a separator: the file is named as it is taken
    return end;
}
