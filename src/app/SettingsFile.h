// The settings file: where it lives, loading the settings values of "defaults" from it and
// saving them, and the window placement that the main window's base form applies and stores.
#pragma once

#include <optional>
#include <string>

class TIniFile;

// Beside the program file, named like it with the extension ".INI" (Shuttex.exe: Shuttex.INI).
std::string SettingsFilePath();
std::string SettingsFilePathFor(const std::string& programFile);

// Reads section "Defaults" into the settings values and DefaultDirs; a missing key or a text
// that is not a number gives the default. Nothing is tested against a range.
void LoadSettings(TIniFile& ini);
// Writes section "Defaults" in the order of a file the program creates. A write the system
// refuses raises EInOutError naming the file; the caller reports it once and ends normally.
void SaveSettings(TIniFile& ini);

struct TWindowBounds {
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
};

// "Window Position": Top and Left default to 0, Width and Height to the window's current size.
TWindowBounds LoadWindowBounds(TIniFile& ini, int currentWidth, int currentHeight);
// "Window State": 0, 1 or 2 (wsNormal, wsMinimized, wsMaximized), 0 when missing; any other
// number gives nothing, and the window keeps its state.
std::optional<int> LoadWindowState(TIniFile& ini);
// Top and Left only in the normal state, so a maximised end keeps the last normal position;
// Width, Height and the state always. Raises EInOutError as SaveSettings does.
void SaveWindowPlacement(TIniFile& ini, int windowState, int top, int left, int width, int height);
