// The reference-point return record and its reset.
#include "nc/reference_return.h"

ReferenceReturnWords g_ReferenceReturn;

void ResetReferenceReturn() { g_ReferenceReturn = ReferenceReturnWords{}; }
