// How the file system tells destination paths apart: by the full path, with letter case folded in
// the system code page. So C:\Dl\a.BIN, c:\dl\A.bin and C:\Dl\.\a.bin name one file.
#pragma once

#include <string>

// Writes the key of `path` into `key` (its buffer is reused, so a caller that keeps one string
// for many paths allocates nothing). A path the system cannot expand is folded as it stands.
void DestinationKey(const std::string& path, std::string& key);
