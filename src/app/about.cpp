#include "app/about.h"

#include <shellapi.h>

#include "app/ResStrings.h"
#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/StdCtrls.h"

TAboutBox* AboutBox = nullptr;

namespace {
// The flag marks the rest as a system colour index, not an RGB value, so links follow the user's
// colour scheme.
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
const char FormFont[] = "MS Sans Serif";
constexpr int FormFontHeight = 11;

TLabel* MakeLabel(TAboutBox* box, int left, int top, const std::string& caption)
{
    auto* label = MakeOwned<TLabel>(box);
    label->SetParent(box);
    label->Transparent = true;
    label->SetFont(TControlFont{FormFont, FormFontHeight, 0, clWindowText});
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(caption);
    return label;
}

TLabel* MakeLink(TAboutBox* box, int left, int top, const std::string& caption, TNotifyEvent onClick)
{
    TLabel* label = MakeLabel(box, left, top, caption);
    // Replaces the plain font that MakeLabel has just set; the other label settings stay.
    label->SetFont(TControlFont{FormFont, FormFontHeight, fsUnderline, clHotLight});
    label->Cursor = crHandPoint;
    label->OnClick = std::move(onClick);
    return label;
}
} // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner, "TAboutBox")
{
    SetCaption("About...");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poMainFormCenter;
    ColorIndex = COLOR_BTNHIGHLIGHT;
    SetClientSize(371, 209);

    // The caption stays empty until FormCreate puts the version text in.
    Label1 = MakeLabel(this, 34, 22, "");
    Label1->SetFont(TControlFont{"Times New Roman", 23, fsBold, clWindowText});
    lHome = MakeLink(this, 245, 68, LoadResString(IDS_HOME_TEXT), [this](TObject* Sender) { Image3Click(Sender); });
    lMail = MakeLink(this, 202, 113, LoadResString(IDS_MAIL_TEXT), [this](TObject* Sender) { lMailClick(Sender); });
    Label4 = MakeLabel(this, 35, 68, "Official site of the program");
    Label5 = MakeLabel(this, 32, 103, "");
    // Automatic sizing goes off before the bounds and the caption are set; otherwise the label
    // would fit itself to the text instead of wrapping it within 153 by 41.
    Label5->SetAutoSize(false);
    Label5->WordWrap = true;
    Label5->SetBounds(32, 103, 153, 41);
    Label5->SetCaption("Letters with wishes and error messages send to the address");

    Button1 = MakeOwned<TButton>(this);
    Button1->SetParent(this);
    Button1->SetBounds(148, 160, 75, 25);
    Button1->SetCaption("OK");
    // The button closes the box through this result, so it needs no click handler.
    Button1->ModalResult = mrOk;

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TAboutBox::FormCreate(TObject* Sender) { Label1->SetCaption(GetVersionString(true)); }

void TAboutBox::Image3Click(TObject* Sender)
{
    // The loaded string is a temporary that lives until the end of the full statement, so its
    // c_str() stays valid throughout the call.
    ShellExecuteA(nullptr, "open", LoadResString(IDS_HOME_URL).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TAboutBox::lMailClick(TObject* Sender)
{
    // A null verb asks the shell for the default action of the target, and SW_SHOWNOACTIVATE asks
    // for a window that does not take the focus.
    ShellExecuteA(Application->Handle(), nullptr, LoadResString(IDS_MAIL_URL).c_str(), nullptr, nullptr,
                  SW_SHOWNOACTIVATE);
}
