/*
 * String functions that split and join Windows paths; none looks at the disk, so a path that does
 * not exist is handled like one that does. A file task needs only FileTaskTarget. A folder task
 * goes through FolderTaskName, TreeFolder and EntryTarget in that order, each working on the
 * result of the one before.
 */
#include "app/PathTerms.h"

#include <windows.h>

std::string WithTrailingBackslash(const std::string& text)
{
    if (!text.empty() && text.back() == '\\')
        return text;
    return text + "\\";
}

std::string WithoutTrailingBackslash(const std::string& text)
{
    if (!text.empty() && text.back() == '\\')
        return text.substr(0, text.size() - 1);
    return text;
}

std::string FileNamePart(const std::string& path)
{
    auto last = path.find_last_of("\\:");
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string FolderOfTarget(const std::string& target)
{
    // Only a backslash counts here, so "C:a.txt" gives an empty folder, although FileNamePart
    // would cut it at the colon.
    auto last = target.rfind('\\');
    return last == std::string::npos ? std::string() : target.substr(0, last);
}

std::string FileTaskTarget(const std::string& destFolder, const std::string& rename, const std::string& source)
{
    return WithTrailingBackslash(destFolder) + (rename.empty() ? FileNamePart(source) : rename);
}

std::string OpenCommandFolder(const std::string& path)
{
    auto last = path.rfind('\\');
    if (last == std::string::npos)
        return std::string();
    // For "C:\a.txt" last is 2 and a colon stands before it, so three characters are kept. A bare
    // "C:" would mean the drive's current folder to Windows, not its root.
    if (last > 0 && path[last - 1] == ':')
        return path.substr(0, last + 1);
    return path.substr(0, last);
}

std::string OpenDialogFolder(const std::string& text)
{
    auto last = text.find_last_of("\\:");
    if (last == std::string::npos)
        return std::string();
    // The backslash goes unless it is the first character or follows a colon or another backslash.
    if (last > 0 && text[last] == '\\' && text[last - 1] != '\\' && text[last - 1] != ':')
        return text.substr(0, last);
    return text.substr(0, last + 1);
}

std::string FolderTaskName(const std::string& source, const std::string& rename)
{
    if (!rename.empty())
        return WithoutTrailingBackslash(rename);
    // A source that ends with a backslash, such as "C:\", gives an empty name, and TreeFolder then
    // puts the tree straight into the destination.
    auto last = source.rfind('\\');
    return last == std::string::npos ? source : source.substr(last + 1);
}

std::string TreeFolder(const std::string& destFolder, const std::string& folderName)
{
    if (folderName.empty())
        return WithTrailingBackslash(destFolder);
    return WithTrailingBackslash(WithTrailingBackslash(destFolder) + folderName);
}

std::string EntryTarget(const std::string& entry, const std::string& source, const std::string& treeFolder)
{
    // The prefix is counted, not compared, so the entry must begin with the source. "C:\Data"
    // gives 8, and "C:\Data\sub\a.txt" leaves "sub\a.txt". An entry no longer than that lands on
    // the tree folder itself.
    size_t skip = WithTrailingBackslash(source).size();
    return treeFolder + (entry.size() > skip ? entry.substr(skip) : std::string());
}

static std::string UpperByLocale(std::string text)
{
    if (!text.empty())
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool CopiesIntoItself(const std::string& source, const std::string& destination)
{
    // An empty source is found at position 0, so it counts as copying into itself.
    return UpperByLocale(destination).find(UpperByLocale(source)) != std::string::npos;
}
