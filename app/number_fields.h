// The number fields of the frame's dialogs, read whole. A field takes a number, or two numbers with
// one of "+", "-", "*", "/" between them (the one operation the offset tables evaluate), with blanks
// around each; a number is an optional sign, digits with an optional decimal point (at least one
// digit), and an optional exponent ("e" or "E", an optional sign, digits). Anything else is refused,
// never read in part or taken as 0: an empty field, a character the numbers do not use, an operation
// without its second number or a second operation, a division by 0, a result beyond the range of a
// double. UI thread.
#pragma once
#include "platform/ui/ui_types.h"

// What reading a field's text gave.
enum FieldReading {
    FIELD_READ = 1,              // the value is the text's
    FIELD_EMPTY = 0,             // nothing but blanks
    FIELD_NOT_A_NUMBER = -1,     // text a number and one operation do not take whole
    FIELD_DIVIDES_BY_ZERO = -2,  // the second number of a division is 0
    FIELD_OUT_OF_RANGE = -3,     // a number or the result beyond the range of a double
    FIELD_NOT_WHOLE = -4         // a whole number was asked for (ReadWholeNumberField)
};

// The text read whole into *value (left as it was unless FIELD_READ). Returns a FieldReading.
int ReadFieldExpression(const char* text, double* value);

// The field's whole text read into *value without a word (a field shown again as it is typed, or one a
// refusal does not concern). Returns a FieldReading.
int PeekNumberField(WindowHandle dialog, int id, double* value);
// The field's whole text as a number into *value: 1. Otherwise the refusal is told in a box owned by
// the dialog, naming the text and what a field takes, the field gets the keyboard, and 0 (*value
// untouched): the dialog stays open with what the user typed.
int ReadNumberField(WindowHandle dialog, int id, double* value);
// ReadNumberField for each of count fields in order, into values; 0 at the first refused field
// (values untouched from there on).
int ReadNumberFields(WindowHandle dialog, const int* ids, int count, double* values);
// ReadNumberField for a field that holds a whole number (an int): a value with a fraction, or beyond
// the range of an int, is refused as well.
int ReadWholeNumberField(WindowHandle dialog, int id, int* value);
