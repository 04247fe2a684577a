#include "classlib/Application.h"

#include <objbase.h>

#include "classlib/Forms.h"

namespace {
const char* const AppWindowClass = "TApplication";
TApplication TheApplication;
} // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Forms go first, in the reverse order of their creation (TComponent does that).
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    if (FHandle)
        DestroyWindow(FHandle);
    // Only a successful CoInitialize may be balanced by CoUninitialize, which is what the flag
    // records.
    if (FComInitialized)
        CoUninitialize();
}

HWND TApplication::Handle()
{
    if (!FHandle) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = AppWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = AppWindowClass;
        wc.hIcon = Icon(ICON_BIG);
        RegisterClassA(&wc);
        FHandle = CreateWindowExA(WS_EX_TOOLWINDOW, AppWindowClass, FTitle.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                  0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return FHandle;
}

HICON TApplication::Icon(WPARAM which) const
{
    const bool big = which == ICON_BIG;
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON),
                                         GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON), LR_SHARED));
}

void TApplication::SetTitle(const std::string& title)
{
    FTitle = title;
    if (FHandle)
        SetWindowTextA(FHandle, FTitle.c_str());
}

void TApplication::Initialize()
{
    // CoInitialize also reports success when COM was already initialized on this thread, and that
    // call needs its own CoUninitialize too.
    if (!FComInitialized)
        FComInitialized = SUCCEEDED(CoInitialize(nullptr));
    Handle();
}

void TApplication::Run()
{
    // An exception while the main form shows is reported and the loop below still starts.
    if (MainForm)
        Guarded("Application.Run", 0, [&] {
            MainForm->Show();
            return 0;
        });
    while (!FTerminated)
        HandleMessage();
}

namespace {
// One message loop of ours in progress; the outermost one notes what it dispatches.
class LoopLevel {
public:
    LoopLevel(int& depth, UINT& outermost, UINT message) : FDepth(depth), FOutermost(outermost), FSaved(outermost)
    {
        if (++FDepth == 1)
            FOutermost = message;
    }
    ~LoopLevel()
    {
        --FDepth;
        FOutermost = FSaved;
    }
    LoopLevel(const LoopLevel&) = delete;
    LoopLevel& operator=(const LoopLevel&) = delete;

private:
    int& FDepth;
    UINT& FOutermost;
    const UINT FSaved;
};
} // namespace

void TApplication::ProcessMessages()
{
    LoopLevel level(FLoopDepth, FOutermostMessage, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            break;
        }
        DispatchOne(msg);
    }
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DoIdle();
        if (FTerminated)
            return;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            FTerminated = true;
            return;
        }
    } else if (msg.message == WM_QUIT) {
        FTerminated = true;
        return;
    }
    LoopLevel level(FLoopDepth, FOutermostMessage, msg.message);
    DispatchOne(msg);
}

void TApplication::DispatchOne(MSG& msg)
{
    if (!FFilters.empty()) {
        // A filter may open a modal loop that adds or removes filters: walk a snapshot.
        std::vector<int> ids;
        for (auto& [id, filter] : FFilters)
            ids.push_back(id);
        for (int id : ids) {
            // The lookup by id skips a filter that was removed meanwhile. A filter returning true
            // consumes the message, while one that throws counts as false, so the message still
            // goes on.
            auto it = FFilters.find(id);
            if (it != FFilters.end() && Guarded("message filter", false, [&] { return it->second(msg); }))
                return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void TApplication::Terminate()
{
    FTerminated = true;
    // A menu's own loop would swallow the quit message and go on; the other nested loops (modal
    // forms, message boxes, common dialogs) end on it or on Terminated.
    EndMenu();
    PostQuitMessage(0);
}

void TApplication::HandleException(const std::exception* e, const std::string& where)
{
    std::string message = e ? e->what() : "Unknown exception";
    // If the reporter itself throws, control falls through to the plain message box, so the
    // original message is still shown.
    if (OnException) {
        try {
            OnException(message, where);
            return;
        } catch (...) {
        }
    }
    MessageBoxA(nullptr, message.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void TApplication::SetMessageHandler(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> handler)
{
    // An empty handler unregisters the message, which then gets the default treatment again.
    if (handler)
        FHandlers[msg] = std::move(handler);
    else
        FHandlers.erase(msg);
}

int TApplication::AddMessageFilter(MessageFilter filter)
{
    // Filters and idle handlers draw ids from one rising counter, and the maps are ordered by id,
    // so both kinds run in the order they were added.
    int id = FNextId++;
    FFilters[id] = std::move(filter);
    return id;
}

void TApplication::RemoveMessageFilter(int id) { FFilters.erase(id); }

int TApplication::AddIdleHandler(std::function<void()> handler)
{
    int id = FNextId++;
    FIdleHandlers[id] = std::move(handler);
    return id;
}

void TApplication::RemoveIdleHandler(int id) { FIdleHandlers.erase(id); }

void TApplication::DoIdle()
{
    // A handler may remove itself or others while running: walk a snapshot of the ids.
    std::vector<int> ids;
    for (auto& [id, handler] : FIdleHandlers)
        ids.push_back(id);
    for (int id : ids) {
        auto it = FIdleHandlers.find(id);
        if (it != FIdleHandlers.end())
            Guarded("idle handler", 0, [&] {
                it->second();
                return 0;
            });
    }
}

LRESULT CALLBACK TApplication::AppWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A registered handler replaces the default processing, and its result is the message's
    // result, or 0 if it throws.
    auto it = Application->FHandlers.find(msg);
    if (it != Application->FHandlers.end()) {
        auto& handler = it->second;
        return Guarded("application window", LRESULT(0), [&] { return handler(wParam, lParam); });
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}
