#include "support/RealInput.h"

#include <chrono>
#include <iterator>
#include <vector>

#include "support/TestSupport.h"

namespace {
// Serves this thread's messages while the events travel, or only waits (from outside).
void Wait(bool serving, int ms)
{
    if (serving)
        PumpFor(std::chrono::milliseconds(ms));
    else
        Sleep(static_cast<DWORD>(ms));
}

void Send(std::vector<INPUT> inputs, bool serving = true)
{
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The events travel through the window server before they are queued.
    Wait(serving, 150);
}

INPUT Mouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

INPUT Key(WORD vk, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Clicks(HWND wnd, int x, int y, int count, bool serving = true)
{
    POINT p{x, y};
    ClientToScreen(wnd, &p);
    SetCursorPos(p.x, p.y);
    Wait(serving, 50);
    std::vector<INPUT> inputs;
    for (int i = 0; i < count; ++i) {
        inputs.push_back(Mouse(MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(Mouse(MOUSEEVENTF_LEFTUP));
    }
    Send(inputs, serving);
}
} // namespace

void BringToForeground(HWND wnd)
{
    HWND root = GetAncestor(wnd, GA_ROOT);
    SetForegroundWindow(root);
    SetActiveWindow(root);
    PumpFor(std::chrono::milliseconds(100));
}

void ClickAt(HWND wnd, int x, int y) { Clicks(wnd, x, y, 1); }

void DoubleClickAt(HWND wnd, int x, int y) { Clicks(wnd, x, y, 2); }

void PressKey(WORD vk) { Send({Key(vk, false), Key(vk, true)}); }

void PressKeys(std::initializer_list<WORD> chord)
{
    std::vector<INPUT> inputs;
    for (WORD vk : chord)
        inputs.push_back(Key(vk, false));
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
        inputs.push_back(Key(*it, true));
    Send(inputs);
}

void ClickAtFromOutside(HWND wnd, int x, int y) { Clicks(wnd, x, y, 1, false); }

void PressKeyFromOutside(WORD vk) { Send({Key(vk, false), Key(vk, true)}, false); }

void TypeText(const std::string& text)
{
    std::vector<INPUT> inputs;
    for (char c : text) {
        SHORT scan = VkKeyScanA(c);
        auto vk = static_cast<WORD>(LOBYTE(scan));
        bool shift = (HIBYTE(scan) & 1) != 0;
        if (shift)
            inputs.push_back(Key(VK_SHIFT, false));
        inputs.push_back(Key(vk, false));
        inputs.push_back(Key(vk, true));
        if (shift)
            inputs.push_back(Key(VK_SHIFT, true));
    }
    Send(inputs);
}
