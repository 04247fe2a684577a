/*
 * Keeps a fixed-size folder list, newest first; the overloads without a history argument apply the
 * same steps to DefaultDirs.
 */
#include "app/History.h"

#include <algorithm>

#include "settings/defaults.h"

void UpdateHistory(THistory& history, const std::string& folder)
{
    if (std::find(history.begin(), history.end(), folder) != history.end())
        return;
    // Runs from the back so no entry is overwritten before it has moved: A, B, C becomes A, A, B.
    std::move_backward(history.begin(), history.end() - 1, history.end());
    history[0] = folder;
}

std::vector<std::string> HistoryEntries(const THistory& history)
{
    std::vector<std::string> entries;
    for (const std::string& entry : history)
        if (!entry.empty())
            entries.push_back(entry);
    return entries;
}

void UpdateHistory(const std::string& folder)
{
    UpdateHistory(DefaultDirs, folder);
}

std::vector<std::string> HistoryEntries()
{
    return HistoryEntries(DefaultDirs);
}
