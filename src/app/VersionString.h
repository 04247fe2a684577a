// The version string's parts, for the About box, the title and their tests.
#pragma once

#include <cstddef>
#include <string>

// GetVersionString (defaults.h) for any file: "" when it has no version information.
std::string GetVersionStringOf(const std::string& fileName, bool Full);

// The version less its last component, and less the new last one too when that reads as 0:
// 1.0.0.30 gives 1.0, 3.0.1 gives 3.
std::string ShortVersion(const std::string& fileVersion);
// The string table's name from the translation table's first entry: language, then code page,
// four uppercase hexadecimal digits each; "" when the table is shorter than one entry.
std::string TranslationTableName(const void* translation, size_t length);
// Product name (its first 255 characters), a blank, the version whole or shortened.
std::string ComposeVersionString(const std::string& productName, const std::string& fileVersion, bool Full);
