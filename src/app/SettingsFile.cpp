#include "app/SettingsFile.h"

#include "settings/defaults.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"

namespace {
const char Defaults[] = "Defaults";
const char WindowPosition[] = "Window Position";
const char WindowStateSection[] = "Window State";

std::string DirKey(int entry)
{
    // Keys count from 1 and the array from 0: entry 0 is "DefaultDir1" and entry 8 is
    // "DefaultDir9".
    return "DefaultDir" + IntToStr(entry + 1);
}
}

std::string SettingsFilePathFor(const std::string& programFile)
{
    auto slash = programFile.find_last_of("\\/:");
    auto dot = programFile.rfind('.');
    // A dot before the last separator belongs to a folder name. In "C:\v1.2\Shuttex" the dot is at
    // 5 and the backslash at 7, so ".INI" is appended to the whole path instead of replacing
    // ".2\Shuttex".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return programFile + ".INI";
    return programFile.substr(0, dot) + ".INI";
}

std::string SettingsFilePath()
{
    return SettingsFilePathFor(ProgramFileName());
}

void LoadSettings(TIniFile& ini)
{
    // The key names are repeated in SaveSettings and must match it letter for letter: a key
    // renamed on one side only would load its default at every start, whatever was saved.
    SupportDagDrop = ini.ReadBool(Defaults, "SupportDagDrop", true);
    AutoErase = ini.ReadBool(Defaults, "AutoErase", true);
    AutoSave = ini.ReadBool(Defaults, "AutoSave", true);
    DirLastUsed = ini.ReadBool(Defaults, "DirLastUsed", true);
    AutoStart = ini.ReadBool(Defaults, "AutoStart", true);
    AutoSaveMin = ini.ReadInteger(Defaults, "AutoSaveMin", 1);
    MaxTask = ini.ReadInteger(Defaults, "MaxTask", 3);
    MaxError = ini.ReadInteger(Defaults, "MaxError", 0);
    TimeOut = ini.ReadInteger(Defaults, "TimeOut", 5);
    BlockKB = ini.ReadInteger(Defaults, "BlockKB", 1);
    // Entries 1 to 7, then 9, then 8: the order the file has always been read in.
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 8, 7})
        DefaultDirs[entry] = ini.ReadString(Defaults, DirKey(entry), entry == 0 ? "C:\\" : "");
}

void SaveSettings(TIniFile& ini)
{
    ini.WriteBool(Defaults, "SupportDagDrop", SupportDagDrop);
    ini.WriteBool(Defaults, "AutoErase", AutoErase);
    ini.WriteBool(Defaults, "AutoSave", AutoSave);
    ini.WriteBool(Defaults, "DirLastUsed", DirLastUsed);
    ini.WriteBool(Defaults, "AutoStart", AutoStart);
    ini.WriteInteger(Defaults, "AutoSaveMin", AutoSaveMin);
    ini.WriteInteger(Defaults, "MaxTask", MaxTask);
    ini.WriteInteger(Defaults, "MaxError", MaxError);
    // The folders are written in plain order, unlike the order they are read in; each has its own
    // key, so both orders give the same entries.
    for (int entry = 0; entry < 9; ++entry)
        ini.WriteString(Defaults, DirKey(entry), DefaultDirs[entry]);
    ini.WriteInteger(Defaults, "BlockKB", BlockKB);
    ini.WriteInteger(Defaults, "TimeOut", TimeOut);
}

TWindowBounds LoadWindowBounds(TIniFile& ini, int currentWidth, int currentHeight)
{
    TWindowBounds bounds;
    bounds.Top = ini.ReadInteger(WindowPosition, "Top", 0);
    bounds.Left = ini.ReadInteger(WindowPosition, "Left", 0);
    bounds.Width = ini.ReadInteger(WindowPosition, "Width", currentWidth);
    bounds.Height = ini.ReadInteger(WindowPosition, "Height", currentHeight);
    return bounds;
}

std::optional<int> LoadWindowState(TIniFile& ini)
{
    int state = ini.ReadInteger(WindowStateSection, "WindowState", 0);
    // A missing key has already become 0 and passes this test, so only a stored number such as 3
    // or -1 ends with no value.
    if (state < 0 || state > 2)
        return std::nullopt;
    return state;
}

void SaveWindowPlacement(TIniFile& ini, int windowState, int top, int left, int width, int height)
{
    if (windowState == 0) {
        ini.WriteInteger(WindowPosition, "Top", top);
        ini.WriteInteger(WindowPosition, "Left", left);
    }
    ini.WriteInteger(WindowPosition, "Width", width);
    ini.WriteInteger(WindowPosition, "Height", height);
    ini.WriteInteger(WindowStateSection, "WindowState", windowState);
}
