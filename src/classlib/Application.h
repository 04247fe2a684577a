// The application object: the hidden application window, the message loop, exception reports.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classlib/Classes.h"

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The hidden top-level window of the application.
    HWND Handle();
    std::string Title() const { return FTitle; }
    void SetTitle(const std::string& title);
    // The program's icon (its resource "MAINICON") at the system's size for ICON_BIG, or for
    // ICON_SMALL and ICON_SMALL2; the system keeps it. Null when the program has none.
    HICON Icon(WPARAM which) const;

    // COM for the user-interface thread.
    void Initialize();
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!MainForm)
            MainForm = reference;
        reference->DoCreate(); // OnCreate sees the whole constructor done
    }
    TForm* MainForm = nullptr;

    // Shows the main form and runs the message loop until the main form closes or Terminate.
    void Run();
    // Serves every pending message, then returns.
    void ProcessMessages();
    // Waits for one message (or serves idle work) and dispatches it.
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Every exception that escapes a handler ends here: the report is shown, the program goes on.
    void HandleException(const std::exception* e, const std::string& where);
    // Set by the crash reporter; without it HandleException shows a plain message box.
    std::function<void(const std::string& message, const std::string& where)> OnException;

    // Messages of the hidden window served by other units (thread reports, hand-overs...).
    void SetMessageHandler(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler);

    // Keyboard filters tried before a message is dispatched (shortcuts, dialog navigation).
    using MessageFilter = std::function<bool(MSG&)>;
    int AddMessageFilter(MessageFilter filter);
    void RemoveMessageFilter(int id);
    // Work done when the queue runs empty (the actions' Update handlers).
    int AddIdleHandler(std::function<void()> handler);
    void RemoveIdleHandler(int id);
    void DoIdle();

    // Dispatches one message with the filters applied; used by every message loop, modal ones too.
    void DispatchOne(MSG& msg);
    // True while the outermost HandleMessage, the one no loop of ours runs around, dispatches a
    // message of this kind: nobody then waits for that dispatch to return.
    bool DispatchingOutermost(UINT message) const { return FLoopDepth == 1 && FOutermostMessage == message; }

private:
    static LRESULT CALLBACK AppWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND FHandle = nullptr;
    std::string FTitle;
    bool FTerminated = false;
    bool FComInitialized = false;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> FHandlers;
    std::map<int, MessageFilter> FFilters;
    std::map<int, std::function<void()>> FIdleHandlers;
    int FNextId = 1;
    int FLoopDepth = 0; // HandleMessage and ProcessMessages calls in progress
    UINT FOutermostMessage = 0;
};

extern TApplication* Application;

// Runs a handler body so that no exception crosses a Win32 callback.
template <class F, class R>
R Guarded(const char* where, R onError, F&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        Application->HandleException(&e, where);
    } catch (...) {
        Application->HandleException(nullptr, where);
    }
    return onError;
}
