#include "app/ResStrings.h"

#include <windows.h>

std::string LoadResString(unsigned id)
{
    // Entries are short; LoadStringA cuts at the buffer, so leave plenty of room.
    char buffer[1024];
    int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}
