#include "app/BatchFile.h"

#include <windows.h>

#include <algorithm>

#include "app/PathTerms.h"
#include "classlib/FileUtils.h"
#include "classlib/SysUtils.h"
#include "queue/JobGrid.h"

namespace {

// Deletes the temporary file unless it became the batch file.
class TTempFileGuard {
public:
    explicit TTempFileGuard(std::string name) : FName(std::move(name)) {}
    ~TTempFileGuard()
    {
        if (!FName.empty())
            DeleteFileA(FName.c_str());
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    void Keep() { FName.clear(); }

private:
    std::string FName;
};

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& fileName, DWORD error)
{
    throw EInOutError(what + " " + fileName + ": " + SysErrorMessage(error), error);
}

std::string BatchText(const TGridCollection& items)
{
    size_t length = 0;
    for (int i = 0; i < items.Count(); ++i)
        length += items.GetItem(i)->Source.size() + items.GetItem(i)->Destination.size() + 9;
    std::string text;
    text.reserve(length);
    for (int i = 0; i < items.Count(); ++i) {
        const TGridCollectionItem* task = items.GetItem(i);
        text += task->Source;
        text += "\r\n";
        text += task->Destination;
        text += "\r\n";
        text += IntToStr(static_cast<unsigned>(task->Status));
        text += "\r\n";
    }
    return text;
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

    // The line without its break (CR LF or LF) into line, whose buffer is reused; at the end,
    // an empty line.
    void Line(std::string& line)
    {
        size_t end = LineEnd();
        size_t stop = end > FPos && FText[end - 1] == '\r' ? end - 1 : end;
        line.assign(FText, FPos, stop - FPos);
        FPos = end < FText.size() ? end + 1 : end;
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
    size_t LineEnd() const
    {
        size_t lf = FText.find('\n', FPos);
        return lf == std::string::npos ? FText.size() : lf;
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

    std::string text = BatchText(items);
    std::string tempName = fileName + ".tmp";
    TFileHandle file(CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        RaiseFileError("Cannot create", tempName, GetLastError());
    TTempFileGuard guard(tempName);
    size_t done = 0;
    while (done < text.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 20));
        DWORD written = 0;
        BOOL ok = WriteFile(file.Get(), text.data() + done, chunk, &written, nullptr);
        if (!ok || written != chunk)
            RaiseFileError("Cannot write", tempName, ok ? ERROR_DISK_FULL : GetLastError());
        done += written;
    }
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
    for (int i = 0; i < items.Count(); ++i)
        items.GetItem(i)->Pause();
    items.Clear();

    TBatchReader reader(text, fileName);
    std::string source, destination;
    while (!reader.AtEnd()) {
        reader.Line(source);
        reader.Line(destination);
        int number = reader.Number();
        int before = items.Count();
        grid.AddTask(source, destination);
        if (items.Count() == before + 1)
            items.GetItem(before)->Status = static_cast<tStatus>(BatchStatusFromNumber(number));
    }
}
