#pragma once

#include "platform/framework/String.h"

#include <initializer_list>

// Fills a text template that comes from a language file. Such templates are
// outside input, so they never reach printf: each %s, %d, %i or %u (also
// written %ls, %hs, %ld ...) takes the next of the given values in order,
// "%%" gives "%", and placeholders beyond the given values, like every other
// character, stay as written. Callers format numbers into text themselves.
CString FillTextTemplate(const CString& textTemplate, std::initializer_list<CString> values);
