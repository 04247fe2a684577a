// Helpers shared by the test programs: temporary folders, files, and waiting while serving messages.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return FPath; }
    // Path() + "\" + name
    std::string operator/(const std::string& name) const { return FPath + "\\" + name; }

private:
    std::string FPath;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The full path the system makes of `path` against the current folder.
std::string FullPathOf(const std::string& path);

// Keeps the process's current folder and gives it back when it goes: the file dialogs change
// it, and so do the tests of relative paths.
class TCurrentFolderKept {
public:
    TCurrentFolderKept();
    ~TCurrentFolderKept();
    TCurrentFolderKept(const TCurrentFolderKept&) = delete;
    TCurrentFolderKept& operator=(const TCurrentFolderKept&) = delete;

private:
    std::string FBefore;
};

// A deterministic pattern of the given length (different bytes at different offsets).
std::string PatternBytes(size_t length, unsigned seed = 1);

// Serves the message queue (thread reports, timers, painting) until done() or the time runs out.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void PumpFor(std::chrono::milliseconds duration);

// The items of a menu as the user reads them, "-" for a separator.
std::string MenuText(HMENU menu, int pos);
std::vector<std::string> MenuTexts(HMENU menu);
