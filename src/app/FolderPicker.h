// The shell's folder browser, as the browse buttons and the drop handler use it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

// Shows the browser owned by `owner`, rooted at the desktop and titled "Select folder", for
// file-system folders only. Returns the chosen folder's path as the shell gives it (a drive's
// root keeps its backslash), or empty when the user cancels or the item has no such path. The
// character buffer holds `bufferSize` characters, never fewer than MAX_PATH.
std::string BrowseForFolder(HWND owner, size_t bufferSize = MAX_PATH);

// What the program's callers use: BrowseForFolder unless a replacement is set. Tests replace
// it where clicking through the shell's tree would make the test depend on its layout.
using TFolderPicker = std::function<std::string(HWND owner, size_t bufferSize)>;
std::string PickFolder(HWND owner, size_t bufferSize = MAX_PATH);
// An empty picker puts BrowseForFolder back.
void SetFolderPicker(TFolderPicker picker);
