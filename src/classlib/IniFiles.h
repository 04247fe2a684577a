// TIniFile: sections of key=value lines through the system's private-profile functions.
// Nothing is held open: every read and write goes to the file at once.
#pragma once

#include <string>

#include "classlib/Classes.h"

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
    // Flushes the system's buffered writes, as freeing the class library's object does.
    ~TIniFile() override;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return FFileName; }

    // A missing key (or section, or file) gives the default; a key present with an empty
    // value gives the empty string.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else, empty included, gives the default.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
    // Read as an integer: non-zero is true; not a number gives the default.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

    // A write the system refuses (read-only file or folder) raises EInOutError naming the file.
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

    // Writes the system's buffered changes to the file.
    void UpdateFile();

private:
    std::string FFileName;
};
