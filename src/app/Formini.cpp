#include "app/Formini.h"

#include "app/SettingsFile.h"
#include "app/WindowOnScreen.h"
#include "classlib/Application.h"
#include "classlib/IniFiles.h"

TFormINI::TFormINI(TComponent* AOwner, const std::string& className)
    : TForm(AOwner, className), FIniFile(std::make_unique<TIniFile>(SettingsFilePath()))
{
    LoadSettings(*FIniFile);
}

TFormINI::~TFormINI()
{
    RunOnDestroy();
    SaveAll();
    FIniFile.reset();
}

void TFormINI::RunOnDestroy()
{
    if (!OnDestroy)
        return;
    TNotifyEvent handler = std::move(OnDestroy);
    OnDestroy = nullptr;
    Guarded("FormDestroy", 0, [&] {
        handler(this);
        return 0;
    });
}

void TFormINI::SaveAll()
{
    int state = WindowState();
    int top = Top(), left = Left(), width = Width(), height = Height();
    if (state == wsMinimized && HandleAllocated()) {
        // A minimised (or tray-hidden) window's bounds are those of its icon: keep the size
        // it comes back with, so the next start does not open a window of icon size.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(FHandle, &placement)) {
            width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
            height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
        }
    }
    try {
        SaveSettings(*FIniFile);
        SaveWindowPlacement(*FIniFile, state, top, left, width, height);
        FIniFile->UpdateFile();
    } catch (const std::exception&) {
        // Told once; the program still ends normally and frees its forms.
        std::string text = "The settings could not be saved to the file\r\n" + FIniFile->FileName();
        MessageBoxA(nullptr, text.c_str(), Application->Title().c_str(), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
    }
}

void TFormINI::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    TWindowBounds bounds = WindowBoundsOnScreen(LoadWindowBounds(*FIniFile, params.Width, params.Height));
    params.Y = bounds.Top;
    params.X = bounds.Left;
    params.Width = bounds.Width;
    params.Height = bounds.Height;
}

void TFormINI::DoShow()
{
    std::optional<int> state = LoadWindowState(*FIniFile);
    // A stored minimised state counts at the first showing only: applied again when the tray
    // brings the window back, it would hide the window into the tray at once, for good.
    if (state && !(*state == wsMinimized && FShownBefore) && !FApplyingState) {
        auto wanted = static_cast<TWindowState>(*state);
        SetWindowState(wanted);
        if (WindowState() != wanted) {
            // The window is not visible yet: show it in that state now, rather than after it
            // appeared, when the display may still be settling its first size.
            FApplyingState = true;
            ShowWindow(FHandle, wanted == wsMinimized ? SW_SHOWMINIMIZED
                                : wanted == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
            FApplyingState = false;
        }
    }
    FShownBefore = true;
    TForm::DoShow();
}
