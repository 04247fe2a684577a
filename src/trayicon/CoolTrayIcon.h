// The notification-area icon: images from an image list, cycling while CycleIcons is on, a hint,
// a popup menu, and the main window hidden into the tray when it is minimised.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "classlib/Classes.h"
#include "classlib/ImgList.h"

class TPopupMenu;
class TTimer;

class TCoolTrayIcon : public TComponent {
public:
    explicit TCoolTrayIcon(TComponent* AOwner);
    ~TCoolTrayIcon() override;

    TImageList* IconList() const { return FIconList; }
    void SetIconList(TImageList* list); // not owned

    // While on, the icon steps through the list's images every CycleInterval milliseconds.
    bool CycleIcons() const { return FCycleIcons; }
    void SetCycleIcons(bool value);
    unsigned CycleInterval() const { return FCycleInterval; }
    void SetCycleInterval(unsigned value);

    // The list image shown.
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int value);

    std::string Hint() const { return FHint; }
    void SetHint(const std::string& value);

    // Off: no icon in the notification area; the values are kept and shown when it comes back.
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool value);

    // Whether the shell took the icon (there may be no notification area to show it in).
    bool IconShown() const { return FIconShown; }

    // The window that receives the icon's mouse messages.
    HWND Handle() const { return FWindow; }

    // Shown at the cursor on a right click; a double click runs its default item. Not owned.
    TPopupMenu* PopupMenu = nullptr;
    // On: when the owner window (the main window) is minimised, it is hidden and the icon shown,
    // which then stays.
    bool MinimizeToTray = false;

    // Restores the main window (normal when it was minimised), makes it visible and brings it
    // to the foreground. Nothing without a main form.
    void ShowMainForm();
    // Makes the main window invisible and hides the application's taskbar window.
    void HideMainForm();

    // The icon's mouse messages (WM_LBUTTONDBLCLK, WM_RBUTTONUP...), in this hook and in the event.
    std::function<void(TCoolTrayIcon* Sender, UINT MouseMessage)> OnTrayMessage;
    TNotifyEvent OnCycle;

protected:
    // The popup on a right click, the default item on a double click, after OnTrayMessage.
    virtual void DoTrayMessage(UINT mouseMessage);
    // One step of the animation: the next image, wrapping at the end of the list.
    virtual void CycleStep();
    // Adds, changes or removes the shell's icon to match the values.
    void UpdateIcon();
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Notify(DWORD action);
    void HookOwner();
    void MinimizedToTray();
    void ShowPopup();

    TImageList* FIconList = nullptr;
    bool FCycleIcons = false;
    unsigned FCycleInterval = 500;
    int FIconIndex = 0;
    std::string FHint;
    bool FIconVisible = true;
    bool FIconShown = false;
    HWND FWindow = nullptr;
    TTimer* FCycleTimer = nullptr;
    TIconHandle FIcon; // the image handed to the shell, kept while it shows it
    UINT FTaskbarCreated = 0;
    // The owner's message hook outlives an icon freed before its window.
    std::shared_ptr<TCoolTrayIcon*> FAlive;
};
