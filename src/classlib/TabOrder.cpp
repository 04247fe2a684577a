/*
 * Lists the usable windows below a root in Tab order, then steps through that list from the
 * current window to the next tab stop. The list is built anew on each call, so windows hidden or
 * disabled since the last one drop out.
 */
#include "classlib/TabOrder.h"

#include <algorithm>
#include <vector>

namespace {
bool Usable(HWND wnd)
{
    LONG style = GetWindowLongA(wnd, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsTabStop(HWND wnd) { return (GetWindowLongA(wnd, GWL_STYLE) & WS_TABSTOP) != 0; }

// Every usable window that Tab may pass, tab stop or not, in the order Tab passes them.
void Walk(HWND parent, std::vector<HWND>& order)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Usable(child))
            continue;
        order.push_back(child);
        if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            Walk(child, order);
    }
}
} // namespace

HWND NextTabStop(HWND root, HWND current, bool previous)
{
    std::vector<HWND> order;
    Walk(root, order);
    const int count = static_cast<int>(order.size());
    int at = -1;
    // A window that is not in the list is looked up through its parents; -1 remains when none is
    // listed.
    for (HWND wnd = current; wnd && wnd != root && at < 0; wnd = GetParent(wnd)) {
        auto it = std::find(order.begin(), order.end(), wnd);
        if (it != order.end())
            at = static_cast<int>(it - order.begin());
    }
    for (int step = 1; step <= count; ++step) {
        // Adding count keeps the index from going negative: from 0 of 5 backwards, -1 becomes 4.
        // The last step lands on the start itself, so a sole tab stop is found again.
        int i = at < 0 ? (previous ? count - step : step - 1) : ((at + (previous ? -step : step)) % count + count) % count;
        if (IsTabStop(order[i]))
            return order[i];
    }
    return nullptr;
}
