// Trims, the decoding of text files into UTF-8, the keyword/value separator of definition lines and one
// number formatted into a fixed buffer.
#include "platform/os/text.h"

#include <cstdio>
#include <cstring>

std::string TrimText(const std::string& text, const char* around)
{
    const size_t first = text.find_first_not_of(around);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(around) - first + 1);
}

void TrimTextEnd(char* text, const char* around)
{
    size_t length = std::strlen(text);
    while (length > 0 && std::strchr(around, text[length - 1]) != nullptr) text[--length] = '\0';
}

namespace {

// Appends the character of code point code to out as UTF-8.
void AppendUtf8(std::string* out, unsigned code)
{
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (code >> 18));
        *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 bytes from start on as UTF-8, little- or big-endian; a lone surrogate becomes U+FFFD and an odd
// last byte is dropped.
std::string DecodeUtf16(const std::string& bytes, size_t start, int bigEndian)
{
    std::string out;
    auto unit = [&](size_t k) {
        const unsigned a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t k = start; k + 1 < bytes.size(); k += 2) {
        unsigned code = unit(k);
        if (code >= 0xD800 && code < 0xDC00 && k + 3 < bytes.size() && unit(k + 2) >= 0xDC00 && unit(k + 2) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
            k += 2;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(&out, code);
    }
    return out;
}

}  // namespace

std::string DecodeTextBytes(const std::string& bytes)
{
    const auto startsWith = [&bytes](const char* mark, size_t length) { return bytes.compare(0, length, mark) == 0; };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) return DecodeUtf16(bytes, 2, bytes[0] == '\xFE');
    return bytes.substr(startsWith("\xEF\xBB\xBF", 3) ? 3 : 0);
}

void SkipBlanksAndEquals(int* position, const char* line)
{
    if (position == nullptr || line == nullptr || *position < 0) return;
    while (line[*position] == ' ' || line[*position] == '=') (*position)++;
}
