// The task grid's cells: status icons, names, sizes, the progress bar, times and speed.
#include <algorithm>
#include <cmath>

#include "queue/JobGrid.h"
#include "queue/TextFormats.h"

namespace {
const char* StatusIconName(tStatus status)
{
    switch (status) {
    case stWaiting: return "WAITING";
    case stStarted: return "STARTED";
    case stPaused: return "PAUSED";
    case stError: return "ERROR";
    case stCompleted: return "COMPLETED";
    }
    return nullptr; // a batch file can hold any status number
}

void DrawCentredIcon(HDC dc, const RECT& r, const char* name, int size)
{
    // Icons loaded this way are shared by the system: never released.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), name);
    if (!icon)
        return;
    DrawIconEx(dc, r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2, icon, size,
               size, 0, nullptr, DI_NORMAL);
}

// The name after the last "\" or ":", and the folder up to and including it.
std::string FileNamePart(const std::string& path)
{
    size_t p = path.find_last_of("\\:");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string FolderPart(const std::string& path)
{
    size_t p = path.find_last_of("\\:");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}
} // namespace

// Called by the grid's painting for each visible cell, left to right, row by row.
void TJobGrid::DrawCell(int ACol, int ARow, const RECT& Rect, TGridDrawState State)
{
    TCanvas& canvas = *Canvas();
    auto drawLeft = [&](const std::string& text) { canvas.TextRect(Rect, Rect.left + 2, Rect.top + 2, text); };
    auto drawRight = [&](const std::string& text) {
        int w = canvas.TextWidth(text);
        canvas.TextRect(Rect, Rect.right - 4 - w, Rect.top + 2, text);
    };

    if (ARow == 0) {
        if (ACol == 0)
            DrawCentredIcon(canvas.Handle(), Rect, "STATUS", 12);
        else if (ACol == 1 || ACol == 8)
            drawLeft(ColumnTitles[ACol]);
        else if (ACol < 9)
            drawRight(ColumnTitles[ACol]);
    } else if (ARow <= FItems->Count()) {
        TGridCollectionItem& task = *FItems->GetItem(ARow - 1);
        switch (ACol) {
        case 0:
            if (const char* name = StatusIconName(task.Status))
                DrawCentredIcon(canvas.Handle(), Rect, name, 16);
            break;
        case 1: drawLeft(FileNamePart(task.Source)); break;
        case 2: drawRight(SizeText(task.Size)); break;
        case 3: drawRight(SizeText(task.Loaded)); break;
        case 4: DrawPercentCell(task, Rect); break;
        case 5: drawRight(TimeText(task.TimeCur())); break; // samples the speed shown next
        case 6: drawRight(TimeText(task.TimeLeft())); break;
        case 7: drawRight(SpeedText(task.Speed())); break;
        case 8: drawLeft(FolderPart(task.Source)); break;
        default: break;
        }
    }
    TDrawGrid::DrawCell(ACol, ARow, Rect, State);
}

void TJobGrid::DrawPercentCell(const TGridCollectionItem& task, const RECT& Rect)
{
    TCanvas& canvas = *Canvas();
    int w = canvas.TextWidth("100%");
    double fraction = task.Size > 0 ? static_cast<double>(task.Loaded) / static_cast<double>(task.Size) : 0.0;
    canvas.TextRect(Rect, Rect.right - w - 2, Rect.top + 2, PercentText(fraction));

    canvas.Brush.Color = clWhite;
    int frameRight = Rect.right - w - 4;
    if (frameRight > Rect.left + 4) // a column narrowed by hand leaves no room for the bar
        canvas.Rectangle(Rect.left + 4, Rect.top + 4, frameRight, Rect.bottom - 4);

    canvas.Brush.Color = clNavy;
    // More loaded than the source holds still fills only the frame.
    double room = Rect.right - w - Rect.left - 12;
    long bar = std::lrint(room * std::clamp(fraction, 0.0, 1.0)); // halves to the even neighbour
    if (bar > 0)
        canvas.FillRect(RECT{Rect.left + 6, Rect.top + 6, Rect.left + 6 + static_cast<int>(bar), Rect.bottom - 6});
}
