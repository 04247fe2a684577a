/*
 * Reads and writes typed settings as strings in a private-profile file. Integers and booleans are
 * converted around ReadString and WriteString, so the default for a missing key and the error for
 * a refused write are each handled in one place.
 */
#include "classlib/IniFiles.h"

#include <windows.h>

#include <vector>

#include "classlib/SysUtils.h"

namespace {
// Passed as the default so that a missing key can be told from an empty value.
const char MissingSentinel[] = "\x01\x02<missing>\x02\x01";
}

TIniFile::~TIniFile()
{
    // With section, key and value all null, the call flushes cached changes instead of writing.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FFileName.c_str());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const
{
    std::vector<char> buffer(256);
    // A cut value returns the buffer size less one, so 255 characters in 256 bytes count as cut
    // and the next try has 1024. Growth ends at 1 MiB, where the result is accepted as it is.
    for (;;) {
        DWORD n = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), MissingSentinel, buffer.data(),
                                           static_cast<DWORD>(buffer.size()), FFileName.c_str());
        // A full buffer means the value was cut: try again with room to spare.
        if (n + 1 < buffer.size() || buffer.size() >= 1 << 20) {
            std::string value(buffer.data(), n);
            return value == MissingSentinel ? Default : value;
        }
        buffer.resize(buffer.size() * 4);
    }
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const
{
    int value;
    // A missing key reads as an empty string here, which does not convert and so yields Default.
    return TryStrToInt(ReadString(Section, Ident, std::string()), value) ? value : Default;
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(), FFileName.c_str())) {
        // Taken before the message is built, since later calls could overwrite it.
        DWORD error = GetLastError();
        throw EInOutError("Unable to write to " + FFileName + ": " + SysErrorMessage(error), error);
    }
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::UpdateFile()
{
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FFileName.c_str());
}
