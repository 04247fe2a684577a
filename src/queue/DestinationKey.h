// How the file system tells destination paths apart: by the full path, with letter case folded in
// the system code page and short (8.3) names read as their long names, up to a zero byte as the
// system reads a path. So C:\Dl\a.BIN, c:\dl\A.bin, C:\Dl\.\a.bin and C:\DL~1\a.bin (when that is
// the short name of C:\Dl) name one file. A path that is not full ("sub\a.bin", "C:a.bin") keys
// as it stands: it names no file of its own, and its task fails without touching one. A second
// drive letter for one folder, or a hard link, cannot be seen from the name.
#pragma once

#include <string>

// Writes the key of `path` into `key` (its buffer is reused, so a caller that keeps one string
// for many paths allocates nothing). A path the system cannot expand is folded as it stands.
// Only a name that could be a short name costs a look at the file system.
void DestinationKey(const std::string& path, std::string& key);
