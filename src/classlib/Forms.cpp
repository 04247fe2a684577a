#include "classlib/Forms.h"

#include "classlib/Application.h"

TForm::TForm(TComponent* AOwner, const std::string& className) : TWinControl(AOwner), FClassName(className) {}

TForm::~TForm()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = FClassName;
    params.Style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    if (BorderStyle == bsSizeable)
        params.Style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    else if (BorderStyle == bsSingle)
        params.Style |= WS_MINIMIZEBOX;
    else
        params.ExStyle |= WS_EX_DLGMODALFRAME;
    params.WndParent = nullptr;
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::Close()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    Hide();
}

TWindowState TForm::WindowState() const
{
    if (FHandle) {
        if (IsIconic(FHandle))
            return wsMinimized;
        if (IsZoomed(FHandle))
            return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

void TForm::SetWindowState(TWindowState state)
{
    FWindowState = state;
    if (FHandle && IsWindowVisible(FHandle))
        ShowWindow(FHandle, state == wsMinimized ? SW_MINIMIZE : state == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            DoShow();
        break;
    default:
        break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}
