// The destination-folder history (DefaultDirs): its update after a dialog's OK and the entries
// that fill a dialog's destination box.
#pragma once

#include <array>
#include <string>
#include <vector>

using THistory = std::array<std::string, 9>;

// A folder equal to an entry, byte for byte, leaves the history as it is (no move to the front);
// any other goes to the front, every entry moves one place back and the oldest drops out.
// An empty folder equals a free slot.
void UpdateHistory(THistory& history, const std::string& folder);
// The non-empty entries, newest first: the list of a destination box.
std::vector<std::string> HistoryEntries(const THistory& history);

// The same two steps on DefaultDirs.
void UpdateHistory(const std::string& folder);
std::vector<std::string> HistoryEntries();
