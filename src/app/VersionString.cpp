#include "app/VersionString.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/defaults.h"
#include "classlib/SysUtils.h"

namespace {
std::string QueryText(std::vector<char>& block, const std::string& name)
{
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), name.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
        return std::string();
    // The length may or may not count the terminating zero.
    std::string value(text, length);
    auto zero = value.find('\0');
    return zero == std::string::npos ? value : value.substr(0, zero);
}
}

std::string ShortVersion(const std::string& fileVersion)
{
    auto dot = fileVersion.rfind('.');
    std::string v = dot == std::string::npos ? fileVersion : fileVersion.substr(0, dot);
    dot = v.rfind('.');
    std::string last = dot == std::string::npos ? v : v.substr(dot + 1);
    int number;
    if (TryStrToInt(last, number) && number == 0)
        v = dot == std::string::npos ? std::string() : v.substr(0, dot);
    return v;
}

std::string TranslationTableName(const void* translation, size_t length)
{
    if (!translation || length < 4)
        return std::string();
    const auto* bytes = static_cast<const uint8_t*>(translation);
    // The low byte comes first: bytes 09 04 E4 04 give language 0409 and code page 04E4, hence
    // "040904E4". Reading single bytes asks for no alignment of the pointer.
    unsigned language = bytes[0] | bytes[1] << 8;
    unsigned codePage = bytes[2] | bytes[3] << 8;
    // Eight digits and the terminating zero; neither value can exceed FFFF, so the text always
    // fits.
    char name[9];
    std::snprintf(name, sizeof name, "%04X%04X", language, codePage);
    return name;
}

std::string ComposeVersionString(const std::string& productName, const std::string& fileVersion, bool Full)
{
    return productName.substr(0, 255) + " " + (Full ? fileVersion : ShortVersion(fileVersion));
}

std::string GetVersionStringOf(const std::string& fileName, bool Full)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
    // Returning here keeps the result truly empty; ComposeVersionString would still add its blank.
    if (size == 0)
        return std::string();
    std::vector<char> block(size, 0);
    GetFileVersionInfoA(fileName.c_str(), 0, size, block.data());

    void* translation = nullptr;
    UINT length = 0;
    // A zero length makes TranslationTableName return an empty name instead of reading through the
    // pointer.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length))
        length = 0;
    std::string table = TranslationTableName(translation, length);
    std::string fileVersion = QueryText(block, "StringFileInfo\\" + table + "\\FileVersion");
    std::string productName = QueryText(block, "StringFileInfo\\" + table + "\\ProductName");
    return ComposeVersionString(productName, fileVersion, Full);
}

std::string GetVersionString(bool Full)
{
    return GetVersionStringOf(ProgramFileName(), Full);
}
