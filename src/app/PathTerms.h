// Path terms of task intake and the folder task. Paths are taken as the user typed or picked
// them: nothing is normalised, and a backslash is added only where one is missing before a name.
#pragma once

#include <string>

// The text followed by "\" unless it ends with one already ("" gives "\").
std::string WithTrailingBackslash(const std::string& text);
// The text less one final "\".
std::string WithoutTrailingBackslash(const std::string& text);
// The text after the last "\" or ":" (all of it when it has neither).
std::string FileNamePart(const std::string& path);
// The text before the last "\" (empty when there is none).
std::string FolderOfTarget(const std::string& target);

// Destination file of a file task: the folder with a trailing backslash, then the new name
// when one is given, else the file-name part of the source.
std::string FileTaskTarget(const std::string& destFolder, const std::string& rename, const std::string& source);

// Folder handed to the shell's "explore": the part before the last "\", which stays after a
// drive letter ("C:\a.txt" gives "C:\").
std::string OpenCommandFolder(const std::string& path);
// Initial folder of the source file's open dialog: up to the last "\" or drive colon, without
// that "\" unless the folder is a root ("C:\a.txt" gives "C:\", "C:\x\a.txt" gives "C:\x").
std::string OpenDialogFolder(const std::string& text);

// Folder task: the name of the tree's folder, from the source folder S (its text after the
// last "\"), or from the new name without a trailing backslash when one is given.
std::string FolderTaskName(const std::string& source, const std::string& rename);
// The tree folder R: below the destination, named by the folder name, with a trailing backslash.
std::string TreeFolder(const std::string& destFolder, const std::string& folderName);
// Where a walk entry lands: its part after the source folder (with a trailing backslash)
// appended to the tree folder.
std::string EntryTarget(const std::string& entry, const std::string& source, const std::string& treeFolder);

// True when the source folder occurs anywhere within the destination, both upper-cased by the
// system's locale rules ("C:\Data" is refused for "c:\data\Copy" and for "C:\Database").
bool CopiesIntoItself(const std::string& source, const std::string& destination);
