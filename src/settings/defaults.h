// Process-wide settings values, the destination-folder history, the version string and the
// program's own texts. Read and assigned directly on the user-interface thread.
#pragma once

#include <array>
#include <string>

extern bool SupportDagDrop;
extern bool AutoSave;
extern int AutoSaveMin;
extern bool DirLastUsed;
// Entry 0 is the newest destination folder; an empty string marks a free slot.
extern std::array<std::string, 9> DefaultDirs;
extern bool AutoStart;
extern int MaxTask;
extern int MaxError;
extern int TimeOut;
extern int BlockKB;
extern bool AutoErase;

// Sets every value to its default (what loading gives without a settings file).
void ResetSettingsToDefaults();

// "Shuttex 1.0.0.30" (full) or "Shuttex 1.0" (short), from the program file's version resource.
std::string GetVersionString(bool Full);
