/*
 * Asks the user for a folder, through either the shell's browser or a function put in its place.
 * PickFolder decides at each call, so a replacement works from the moment it is set.
 */
#include "app/FolderPicker.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "app/ResStrings.h"

namespace {
// A local static is made at first use, so the order of static initialisation does not matter.
TFolderPicker& Replacement()
{
    static TFolderPicker picker;
    return picker;
}

// The browser's result is a shell item list that the caller frees through COM's allocator.
class TItemList {
public:
    explicit TItemList(LPITEMIDLIST items) : Items(items) {}
    ~TItemList()
    {
        if (Items)
            CoTaskMemFree(Items);
    }
    // A copy would free the same list twice.
    TItemList(const TItemList&) = delete;
    TItemList& operator=(const TItemList&) = delete;
    const LPITEMIDLIST Items;
};
} // namespace

std::string BrowseForFolder(HWND owner, size_t bufferSize)
{
    // SHGetPathFromIDListA is told no size and may write MAX_PATH characters.
    std::vector<char> buffer(std::max<size_t>(bufferSize, MAX_PATH), '\0');
    std::string title = LoadResString(IDS_SELECT_FOLDER);
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = buffer.data();
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    TItemList chosen(SHBrowseForFolderA(&info));
    if (!chosen.Items)
        return {};
    // Clears the display name that the browser wrote into this same buffer.
    buffer.assign(buffer.size(), '\0');
    if (!SHGetPathFromIDListA(chosen.Items, buffer.data()))
        return {};
    buffer.back() = '\0';
    return buffer.data();
}

std::string PickFolder(HWND owner, size_t bufferSize)
{
    if (Replacement())
        return Replacement()(owner, bufferSize);
    return BrowseForFolder(owner, bufferSize);
}

void SetFolderPicker(TFolderPicker picker) { Replacement() = std::move(picker); }
