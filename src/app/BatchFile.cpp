#include "app/BatchFile.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "app/PathTerms.h"
#include "classlib/FileUtils.h"
#include "classlib/SysUtils.h"
#include "queue/JobGrid.h"

namespace {

// Deletes the temporary file unless it became the batch file. Made before the file's handle,
// so that it runs after the handle is closed: an open file cannot be deleted.
class TTempFileGuard {
public:
    TTempFileGuard() = default;
    ~TTempFileGuard()
    {
        if (!FName.empty())
            DeleteFileA(FName.c_str());
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    void Watch(const std::string& name) { FName = name; }
    void Keep() { FName.clear(); }

private:
    std::string FName;
};

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& fileName, DWORD error)
{
    throw EInOutError(what + " " + fileName + ": " + SysErrorMessage(error), error);
}

// The temporary file's name, in the batch file's folder so that the replace stays one rename:
// the name with ".tmp" added while that fits in MAX_PATH, else a unique short name that the
// system makes (the file then exists already and the guard watches it).
std::string TempNameBeside(const std::string& fileName, const std::string& folder, TTempFileGuard& guard)
{
    std::string tempName = fileName + ".tmp";
    if (tempName.size() < MAX_PATH)
        return tempName;
    char unique[MAX_PATH];
    if (!GetTempFileNameA(folder.empty() ? "." : (folder + "\\").c_str(), "shx", 0, unique))
        RaiseFileError("Cannot create a temporary file for", fileName, GetLastError());
    guard.Watch(unique);
    return unique;
}

// Writes the text through a buffer small enough to stay in the cache: building the whole text
// first would fault in a fresh block as large as the file.
class TBatchWriter {
public:
    TBatchWriter(HANDLE file, const std::string& fileName)
        : FFile(file), FFileName(fileName), FBuffer(std::make_unique_for_overwrite<char[]>(BufferSize))
    {
    }

    void Append(const char* data, size_t size)
    {
        if (size > BufferSize - FUsed) {
            Flush();
            if (size > BufferSize) {
                Write(data, size);
                return;
            }
        }
        std::memcpy(FBuffer.get() + FUsed, data, size);
        FUsed += size;
    }
    void Append(const std::string& text) { Append(text.data(), text.size()); }

    void Flush()
    {
        Write(FBuffer.get(), FUsed);
        FUsed = 0;
    }

private:
    static constexpr size_t BufferSize = 256 * 1024;

    void Write(const char* data, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
            DWORD written = 0;
            BOOL ok = WriteFile(FFile, data + done, chunk, &written, nullptr);
            if (!ok || written != chunk)
                RaiseFileError("Cannot write", FFileName, ok ? ERROR_DISK_FULL : GetLastError());
            done += written;
        }
    }

    HANDLE FFile;
    const std::string& FFileName;
    std::unique_ptr<char[]> FBuffer;
    size_t FUsed = 0;
};

void WriteBatchText(const TGridCollection& items, TBatchWriter& writer)
{
    for (int i = 0; i < items.Count(); ++i) {
        const TGridCollectionItem* task = items.GetItem(i);
        writer.Append(task->Source);
        writer.Append("\r\n", 2);
        writer.Append(task->Destination);
        writer.Append("\r\n", 2);
        char number[8];
        char* end = std::to_chars(number, number + sizeof number - 2, unsigned(task->Status)).ptr;
        *end++ = '\r';
        *end++ = '\n';
        writer.Append(number, end - number);
    }
    writer.Flush();
}

std::string ReadWholeFile(const std::string& fileName)
{
    TFileHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        RaiseFileError("Cannot open", fileName, GetLastError());
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size))
        RaiseFileError("Cannot read", fileName, GetLastError());
    if (size.QuadPart > 0x7FFFFFFF)
        throw EInOutError("Batch file too large: " + fileName);
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < text.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 20));
        DWORD got = 0;
        if (!ReadFile(file.Get(), text.data() + done, chunk, &got, nullptr))
            RaiseFileError("Cannot read", fileName, GetLastError());
        if (got == 0)
            break;
        done += got;
    }
    text.resize(done);
    return text;
}

// Reads the batch text group by group, by position, as the format has it.
class TBatchReader {
public:
    TBatchReader(const std::string& text, const std::string& fileName) : FText(text), FFileName(fileName) {}

    bool AtEnd() const { return FPos >= FText.size(); }

    // The line without its break (CR LF or LF); at the end, an empty line. The writer ends
    // every line, so text that reaches the end without a break is a file cut inside a path:
    // raised, since a cut destination may name another file.
    std::string Line()
    {
        size_t end = LineEnd();
        if (end == FText.size() && end > FPos)
            throw EInOutError("Batch file ends inside a line: " + FFileName);
        size_t stop = end > FPos && FText[end - 1] == '\r' ? end - 1 : end;
        std::string line(FText.data() + FPos, stop - FPos);
        FPos = end < FText.size() ? end + 1 : end;
        return line;
    }

    // Skips blanks, tabs and line breaks, reads one word as an integer (0 at the end of the
    // text) and skips the rest of its line.
    int Number()
    {
        while (FPos < FText.size() && IsSeparator(FText[FPos]))
            ++FPos;
        size_t start = FPos;
        while (FPos < FText.size() && !IsSeparator(FText[FPos]))
            ++FPos;
        int value = 0;
        if (FPos > start && !TryStrToInt(FText.substr(start, FPos - start), value))
            throw EInOutError("Invalid numeric input in " + FFileName);
        size_t end = LineEnd();
        FPos = end < FText.size() ? end + 1 : end;
        return value;
    }

private:
    // The next LF from the position on, or the end of the text. Four bytes a step: the
    // runtime's memchr under Wine goes byte by byte, and the paths are long.
    size_t LineEnd() const
    {
        const char* text = FText.data();
        size_t size = FText.size();
        size_t pos = FPos;
        for (; pos + 4 <= size; pos += 4) {
            uint32_t word;
            std::memcpy(&word, text + pos, 4);
            uint32_t x = word ^ 0x0A0A0A0Au; // a zero byte where the LF is
            if ((x - 0x01010101u) & ~x & 0x80808080u)
                break;
        }
        for (; pos < size; ++pos)
            if (text[pos] == '\n')
                return pos;
        return size;
    }

    static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    const std::string& FText;
    const std::string& FFileName;
    size_t FPos = 0;
};

}

unsigned BatchStatusFromNumber(int number)
{
    unsigned status = static_cast<unsigned>(number) & 0xFF;
    return status == stStarted ? unsigned(stWaiting) : status;
}

void WriteBatchFile(const TGridCollection& items, const std::string& fileName)
{
    std::string folder = FolderOfTarget(fileName);
    if (!folder.empty())
        ForceDirectories(folder);

    TTempFileGuard guard;
    std::string tempName = TempNameBeside(fileName, folder, guard);
    TFileHandle file(CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        RaiseFileError("Cannot create", tempName, GetLastError());
    guard.Watch(tempName);
    TBatchWriter writer(file.Get(), tempName);
    WriteBatchText(items, writer);
    // On disk before it takes the batch file's place, so a crash cannot leave a cut file.
    if (!FlushFileBuffers(file.Get()))
        RaiseFileError("Cannot write", tempName, GetLastError());
    file.Close();
    if (!MoveFileExA(tempName.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        RaiseFileError("Cannot replace", fileName, GetLastError());
    guard.Keep();
}

void ReadBatchFile(TJobGrid& grid, const std::string& fileName)
{
    // Read whole before the list changes: a file that cannot be read leaves the list alone.
    std::string text = ReadWholeFile(fileName);

    TGridCollection& items = *grid.Items();
    // One row count and one repaint for the whole load, also when a bad number stops it.
    TJobGridUpdate update(grid);
    for (int i = 0; i < items.Count(); ++i)
        items.GetItem(i)->Pause();
    items.Clear();

    TBatchReader reader(text, fileName);
    while (!reader.AtEnd()) {
        std::string source = reader.Line();
        std::string destination = reader.Line();
        int number = reader.Number();
        int before = items.Count();
        grid.AddTask(std::move(source), std::move(destination));
        if (items.Count() == before + 1)
            items.GetItem(before)->Status = static_cast<tStatus>(BatchStatusFromNumber(number));
    }
}
