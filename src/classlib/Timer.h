// A timer whose ticks arrive through the message queue, so every message loop serves them.
#pragma once

#include <cstdint>

#include "classlib/Classes.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Milliseconds; 0 stops the ticks.
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

protected:
    // One tick: runs OnTimer. An exception goes to Application->HandleException and the
    // following ticks run as usual. A tick that opens a message loop is not re-entered.
    virtual void Timer();

private:
    friend struct TimerWindow;
    void UpdateTimer();
    void Tick();

    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    uintptr_t FId = 0;
    bool FArmed = false;
    bool FInTick = false;
    bool* FDestroyed = nullptr; // set while a tick runs
};
