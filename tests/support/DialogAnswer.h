// Answers a modal dialog or message box of this process from a thread of its own, so that a test
// can call the modal function itself and check what it returned.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classlib/Graphics.h"

struct DialogAnswer {
    // Which window: a visible, enabled top-level window of this process with this caption and/or
    // window class ("#32770" for message boxes and common dialogs). Empty matches any.
    std::string Caption{};
    std::string ClassName{};
    // Typed into the file name box of a common open or save dialog before the button is pressed.
    std::string FileName{};
    // What to do: press a key in the focused control (VK_RETURN, VK_ESCAPE; in the first control
    // when the window has not the focus), or click a button
    // by id (IDOK, IDCANCEL, IDYES, IDNO) or by caption ("&" ignored), or close the window with
    // its close box. The first one given is done.
    UINT Key = 0;
    int ButtonId = 0;
    std::string ButtonCaption{};
    bool CloseBox = false;
};

class DialogAnswerer {
public:
    // Starts looking at once. If no such window shows within the time limit, the answerer gives
    // up and closes every dialog of the process it still finds (Cancel, No, OK, close box), so a
    // modal call in the test returns instead of hanging; Answered() then stays false.
    explicit DialogAnswerer(DialogAnswer answer, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Several answers, given in turn; each waits for its own window (and has the time limit anew).
    explicit DialogAnswerer(std::vector<DialogAnswer> answers, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // True once every answer was given.
    bool Answered() const { return FAnswered; }
    // The static texts of the window of answer `step` (a message box's message), lines joined by "\n".
    std::string Text(size_t step = 0) const;
    // The caption of the window of answer `step`.
    std::string Caption(size_t step = 0) const;
    // Waits (without serving messages) until answered or the time runs out.
    bool WaitAnswered(std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;

private:
    void Run();
    HWND FindTarget(const DialogAnswer& answer) const;
    bool Act(HWND wnd, size_t step);
    void Rescue();

    std::vector<DialogAnswer> FAnswers;
    std::chrono::milliseconds FTimeout;
    DWORD FProcess;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FAnswered{false};
    mutable std::mutex FLock;
    std::vector<std::string> FTexts;
    std::vector<std::string> FCaptions;
    std::thread FThread;
};

// The static texts of a window (a message box's message), lines joined by "\n"; nothing is sent
// to the window, so the caller never waits on the thread that owns it.
std::string StaticTextsOf(HWND wnd);

// Saves what the screen shows of a window (its frame included) as a .bmp file.
bool SaveWindowShot(HWND wnd, const std::string& path);
