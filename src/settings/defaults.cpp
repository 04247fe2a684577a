#include "settings/defaults.h"

// Until the main window loads them every value is false, 0 or empty.
bool SupportDagDrop = false;
bool AutoSave = false;
int AutoSaveMin = 0;
bool DirLastUsed = false;
std::array<std::string, 9> DefaultDirs;
bool AutoStart = false;
int MaxTask = 0;
int MaxError = 0;
int TimeOut = 0;
int BlockKB = 0;
bool AutoErase = false;

void ResetSettingsToDefaults()
{
    SupportDagDrop = true;
    AutoErase = true;
    AutoSave = true;
    DirLastUsed = true;
    AutoStart = true;
    AutoSaveMin = 1;
    MaxTask = 3;
    MaxError = 0;
    TimeOut = 5;
    BlockKB = 1;
    DefaultDirs = {};
    DefaultDirs[0] = "C:\\";
}
