/*
 * Turns WM_TIMER messages into calls of the timers' handlers. The setters and the destructor all
 * go through UpdateTimer, which alone arms or disarms the system timer and keeps the id-to-object
 * map in step with it. A message finds its timer through that map and reaches the handler by way
 * of Tick, which refuses nested ticks and copes with a handler that deletes its own timer.
 */
#include "classlib/Timer.h"

#include <windows.h>

#include <unordered_map>

#include "classlib/Application.h"

// One hidden message-only window receives WM_TIMER for every timer of the user-interface thread.
struct TimerWindow {
    static TimerWindow& Get()
    {
        static TimerWindow instance;
        return instance;
    }

    HWND Handle()
    {
        if (!FHandle) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "TTimerWindow";
            RegisterClassA(&wc);
            FHandle = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      wc.hInstance, nullptr);
        }
        return FHandle;
    }

    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != WM_TIMER)
            return DefWindowProcA(wnd, msg, wParam, lParam);
        auto& timers = Get().Timers;
        auto it = timers.find(wParam);
        // KillTimer leaves messages already queued, so an id missing from the map is normal and is
        // ignored.
        if (it != timers.end())
            it->second->Tick();
        return 0;
    }

    HWND FHandle = nullptr;
    UINT_PTR NextId = 1;
    std::unordered_map<UINT_PTR, TTimer*> Timers;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    FId = TimerWindow::Get().NextId++;
}

TTimer::~TTimer()
{
    // Tells a Tick still on the stack that the members are gone.
    if (FDestroyed)
        *FDestroyed = true;
    FEnabled = false;
    UpdateTimer();
}

void TTimer::SetEnabled(bool value)
{
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    FOnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    TimerWindow& window = TimerWindow::Get();
    // Disarming first restarts the wait: SetInterval(200) called 900 ms into a 1000 ms wait gives
    // the next tick about 200 ms after the call.
    if (FArmed) {
        KillTimer(window.Handle(), FId);
        window.Timers.erase(FId);
        FArmed = false;
    }
    if (FEnabled && FInterval > 0 && FOnTimer) {
        if (SetTimer(window.Handle(), FId, FInterval, nullptr)) {
            window.Timers[FId] = this;
            FArmed = true;
        }
    }
}

void TTimer::Tick()
{
    if (FInTick)
        return;
    FInTick = true;
    // The flag lives on the stack, so it can still be read once the object is gone.
    bool destroyed = false;
    FDestroyed = &destroyed;
    Guarded("timer", 0, [&] {
        Timer();
        return 0;
    });
    // The handler may have freed this timer.
    if (destroyed)
        return;
    FDestroyed = nullptr;
    FInTick = false;
}

void TTimer::Timer()
{
    if (FOnTimer)
        FOnTimer(this);
}
