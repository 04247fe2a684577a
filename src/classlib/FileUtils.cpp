#include "classlib/FileUtils.h"

#include <windows.h>

#include <cstring>

namespace {
bool IsFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

bool IsFullPath(const std::string& path)
{
    // c_str() ends in a zero, so each test stops at the first zero byte.
    const char* text = path.c_str();
    const bool letter = (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
    if (letter)
        return text[1] == ':' && text[2] == '\\';
    if (text[0] != '\\' || text[1] != '\\')
        return false;
    // "\\server\share\": two names that are not empty, each ended by a backslash.
    const char* server = text + 2;
    const char* serverEnd = std::strchr(server, '\\');
    if (!serverEnd || serverEnd == server)
        return false;
    const char* share = serverEnd + 1;
    const char* shareEnd = std::strchr(share, '\\');
    return shareEnd && shareEnd != share;
}

bool ForceDirectories(const std::string& path)
{
    std::string folder = path.c_str();
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    if (folder.empty() || !IsFullPath(folder + "\\"))
        return false;
    // "C:" alone means the current folder of drive C: ask about its root instead.
    if (folder.size() == 2 && folder[1] == ':')
        return IsFolder(folder + "\\");
    if (IsFolder(folder))
        return true;
    size_t slash = folder.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0) {
        std::string parent = folder.substr(0, slash);
        // Parents of a share ("\\server") cannot be made; the share itself is tested above.
        if (parent.size() > 2 || parent[0] != '\\')
            ForceDirectories(parent);
    }
    return CreateDirectoryA(folder.c_str(), nullptr) || IsFolder(folder);
}

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}
