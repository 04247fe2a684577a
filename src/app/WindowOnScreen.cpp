#include "app/WindowOnScreen.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {
// Edges in 64 bits: stored values are taken as read, a Left of INT_MAX included.
struct TEdges {
    long long Left, Top, Right, Bottom;
    long long Area() const { return Right > Left && Bottom > Top ? (Right - Left) * (Bottom - Top) : 0; }
};

TEdges EdgesOf(const TWindowBounds& b)
{
    return {b.Left, b.Top, static_cast<long long>(b.Left) + b.Width, static_cast<long long>(b.Top) + b.Height};
}

TEdges Intersection(const TEdges& a, const RECT& r)
{
    return {std::max<long long>(a.Left, r.left), std::max<long long>(a.Top, r.top),
            std::min<long long>(a.Right, r.right), std::min<long long>(a.Bottom, r.bottom)};
}

LONG ToLong(long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); }

// The monitor's work area nearest to the rectangle (an empty one is looked up as one pixel).
RECT NearestWorkArea(const TEdges& e)
{
    RECT probe{ToLong(e.Left), ToLong(e.Top), ToLong(std::max(e.Right, e.Left + 1)),
               ToLong(std::max(e.Bottom, e.Top + 1))};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// One side: the size within [minimum (at most the span), span], the start moved into the span.
void FitSpan(int& start, int& size, int minimum, LONG spanStart, LONG spanEnd)
{
    int span = spanEnd - spanStart;
    size = std::clamp(size, std::min(minimum, span), span);
    start = static_cast<int>(std::clamp<long long>(start, spanStart, static_cast<long long>(spanEnd) - size));
}
} // namespace

TWindowBounds WindowBoundsOnScreen(const TWindowBounds& stored)
{
    TEdges edges = EdgesOf(stored);
    RECT work = NearestWorkArea(edges);
    long long area = edges.Area();
    if (area > 0 && 2 * Intersection(edges, work).Area() >= area)
        return stored;
    TWindowBounds placed = stored;
    FitSpan(placed.Left, placed.Width, MinOnScreenWidth, work.left, work.right);
    FitSpan(placed.Top, placed.Height, MinOnScreenHeight, work.top, work.bottom);
    return placed;
}
