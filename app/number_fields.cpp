// The number fields of the dialogs, read whole or refused with a box.
#include "app/number_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"

namespace {

const char* Choose(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

int IsBlank(char c) { return c == ' ' || c == '\t'; }
int IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p)) ++p;
    return p;
}

// The number at p (sign, digits with a point, exponent) into *value; the character after it, or null
// when p holds no number there. A number beyond the double range gives *outOfRange 1.
const char* ReadNumber(const char* p, double* value, int* outOfRange)
{
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p) ++digits;
    }
    if (digits == 0) return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (!IsDigit(*exponent)) return nullptr;  // "1e" or "1e+" is no number
        while (IsDigit(*exponent)) ++exponent;
        p = exponent;
    }
    // The span is a decimal number strtod reads whole; it converts it exactly rounded.
    const std::string number(start, size_t(p - start));
    *value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(*value)) *outOfRange = 1;
    return p;
}

// The refusal of text (read as reading gave) in a box owned by dialog.
void ShowRefusal(WindowHandle dialog, const std::string& text, int reading)
{
    const char* takes = Choose("Enter a number, or two numbers with one of + - * / between them.",
                               "数値、または + - * / のいずれかを間に置いた二つの数値を入力してください。");
    std::string message;
    switch (reading) {
    case FIELD_EMPTY: message = std::string(Choose("The field is empty. ", "欄が空です。")) + takes; break;
    case FIELD_DIVIDES_BY_ZERO:
        message = g_EnglishUi ? "\"" + text + "\" divides by 0." : "「" + text + "」は0で割っています。";
        break;
    case FIELD_OUT_OF_RANGE:
        message = g_EnglishUi ? "\"" + text + "\" is beyond the range of a number."
                              : "「" + text + "」は数値の範囲を超えています。";
        break;
    case FIELD_NOT_WHOLE:
        message = g_EnglishUi ? "\"" + text + "\" is not a whole number." : "「" + text + "」は整数ではありません。";
        break;
    default:
        message = (g_EnglishUi ? "\"" + text + "\" is not a number. " : "「" + text + "」は数値ではありません。") +
                  std::string(takes);
        break;
    }
    ShowUiMessageBox(dialog, message.c_str(), Choose("Warning", "警告"), MB_TOPMOST);
}

// The field's whole text, however long.
std::string FieldText(WindowHandle dialog, int id)
{
    char text[256];
    text[0] = '\0';
    const int length = GetDialogItemText(dialog, id, text, sizeof text);
    if (length < static_cast<int>(sizeof text)) return text;
    std::string whole(static_cast<size_t>(length) + 1, '\0');
    GetDialogItemText(dialog, id, &whole[0], length + 1);
    whole.resize(static_cast<size_t>(length));
    return whole;
}

// Reads the field; on a refusal the box is shown and the field gets the keyboard.
int ReadFieldOrRefuse(WindowHandle dialog, int id, double* value, int whole)
{
    const std::string text = FieldText(dialog, id);
    double read = 0.0;
    int reading = ReadFieldExpression(text.c_str(), &read);
    if (reading == FIELD_READ && whole) {
        if (read != std::floor(read))
            reading = FIELD_NOT_WHOLE;
        else if (!(read >= -2147483647.0 && read <= 2147483647.0))
            reading = FIELD_OUT_OF_RANGE;
    }
    if (reading == FIELD_READ) {
        *value = read;
        return 1;
    }
    ShowRefusal(dialog, text, reading);
    FocusDialogItem(dialog, id);
    return 0;
}

}  // namespace

int ReadFieldExpression(const char* text, double* value)
{
    if (text == nullptr) return FIELD_EMPTY;
    const char* p = SkipBlanks(text);
    if (*p == '\0') return FIELD_EMPTY;
    int outOfRange = 0;
    double first = 0.0;
    p = ReadNumber(p, &first, &outOfRange);
    if (p == nullptr) return FIELD_NOT_A_NUMBER;
    p = SkipBlanks(p);
    double result = first;
    if (*p != '\0') {
        const char op = *p;
        if (op != '+' && op != '-' && op != '*' && op != '/') return FIELD_NOT_A_NUMBER;
        double second = 0.0;
        p = ReadNumber(SkipBlanks(p + 1), &second, &outOfRange);
        if (p == nullptr || *SkipBlanks(p) != '\0') return FIELD_NOT_A_NUMBER;
        if (outOfRange) return FIELD_OUT_OF_RANGE;
        if (op == '/' && second == 0.0) return FIELD_DIVIDES_BY_ZERO;
        result = op == '+' ? first + second : op == '-' ? first - second : op == '*' ? first * second : first / second;
    }
    if (outOfRange || !std::isfinite(result)) return FIELD_OUT_OF_RANGE;
    *value = result;
    return FIELD_READ;
}

int PeekNumberField(WindowHandle dialog, int id, double* value)
{
    return ReadFieldExpression(FieldText(dialog, id).c_str(), value);
}

int ReadNumberField(WindowHandle dialog, int id, double* value) { return ReadFieldOrRefuse(dialog, id, value, 0); }

int ReadNumberFields(WindowHandle dialog, const int* ids, int count, double* values)
{
    for (int i = 0; i < count; ++i) {
        if (!ReadNumberField(dialog, ids[i], &values[i])) return 0;
    }
    return 1;
}

int ReadWholeNumberField(WindowHandle dialog, int id, int* value)
{
    double read = 0.0;
    if (!ReadFieldOrRefuse(dialog, id, &read, 1)) return 0;
    *value = static_cast<int>(read);
    return 1;
}
