#pragma once

#include <string>

// Paths arrive at the loading module and the exports as NUL-terminated UTF-16 strings (the
// exported interface fixes that); the file system here takes UTF-8.

namespace modelfiles
{
/** UTF-8 text of a NUL-terminated UTF-16 string (null gives ""). A lone surrogate becomes
    U+FFFD. */
std::string utf16ToUtf8 (const char16_t* text);

/** UTF-8 text of a UTF-16 string. */
std::string utf16ToUtf8 (const std::u16string& text);

/** UTF-16 text of UTF-8 text; a malformed byte becomes U+FFFD. */
std::u16string utf8ToUtf16 (const std::string& text);
} // namespace modelfiles
