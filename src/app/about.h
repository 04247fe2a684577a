// TAboutBox: the product name with the full version, the web page and the support mail.
#pragma once

#include "classlib/Forms.h"

class TButton;
class TLabel;

class TAboutBox : public TForm {
public:
    explicit TAboutBox(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* lHome = nullptr;
    TLabel* lMail = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TButton* Button1 = nullptr;

    // Label1 shows the full version string, read once per run.
    void FormCreate(TObject* Sender);
    // Opens the maker's web page (the same call as the main window's Visit homepage).
    void Image3Click(TObject* Sender);
    // Starts a new mail to the support address.
    void lMailClick(TObject* Sender);
};

extern TAboutBox* AboutBox;
