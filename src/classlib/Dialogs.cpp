#include "classlib/Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "classlib/Application.h"

HWND DialogOwner()
{
    HWND active = GetActiveWindow();
    return active && IsWindowVisible(active) && IsWindowEnabled(active) ? active : nullptr;
}

UINT MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons)
{
    UINT flags = 0;
    switch (type) {
    case mtWarning:
        flags = MB_ICONWARNING;
        break;
    case mtError:
        flags = MB_ICONERROR;
        break;
    case mtInformation:
        flags = MB_ICONINFORMATION;
        break;
    case mtConfirmation:
        flags = MB_ICONQUESTION;
        break;
    }
    // Either mbYes or mbNo is enough to choose the Yes/No family, and mbOK is not looked at:
    // {mbYes, mbOK, mbCancel} gives MB_YESNOCANCEL, and an empty set gives MB_OK.
    if (buttons.Contains(mbYes) || buttons.Contains(mbNo))
        flags |= buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbCancel))
        flags |= MB_OKCANCEL;
    else
        flags |= MB_OK;
    return flags;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    UINT flags = MessageDlgFlags(type, buttons);
    HWND owner = DialogOwner();
    // Without an active window the box still keeps the program's other windows out of reach.
    if (!owner)
        flags |= MB_TASKMODAL;
    int answer = MessageBoxA(owner, text.c_str(), Application->Title().c_str(), flags);
    switch (answer) {
    case IDOK:
        return mrOk;
    case IDYES:
        return mrYes;
    case IDNO:
        return mrNo;
    // Besides IDCANCEL this takes the 0 that MessageBoxA returns on failure, so a box that could
    // not be shown counts as cancelled.
    default:
        return mrCancel;
    }
}

void ShowMessage(const std::string& text) { MessageDlg(text, mtInformation, {mbOK}, 0); }

std::string SystemFilter(const std::string& filter)
{
    std::string result;
    if (filter.empty())
        return result;
    result = filter;
    for (char& c : result)
        if (c == '|')
            c = '\0';
    // The first zero ends the last pattern and the second ends the list. Both count in the
    // string's length, so copies of the string keep them.
    result.push_back('\0');
    result.push_back('\0');
    return result;
}

std::string SystemDefaultExt(const std::string& defaultExt)
{
    std::string ext = defaultExt;
    // Searching from position 0 tests the start only. "*.*" loses its "*." here and leaves "*",
    // which the wildcard test below turns into an empty result.
    if (ext.rfind("*.", 0) == 0)
        ext.erase(0, 2);
    else if (ext.rfind('.', 0) == 0)
        ext.erase(0, 1);
    if (ext.find_first_of("*?") != std::string::npos)
        return {};
    return ext;
}

bool TOpenDialog::Execute() { return Run(false); }

bool TSaveDialog::Execute() { return Run(true); }

bool TOpenDialog::Run(bool save)
{
    std::vector<char> buffer(32 * 1024, '\0');
    FileName.copy(buffer.data(), buffer.size() - 1);
    std::string filter = SystemFilter(Filter);
    std::string ext = SystemDefaultExt(DefaultExt);

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = DialogOwner();
    ofn.hInstance = GetModuleHandleA(nullptr);
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = FilterIndex;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER;
    const std::pair<TOpenOption, DWORD> flags[] = {
        {ofReadOnly, OFN_READONLY},         {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
        {ofHideReadOnly, OFN_HIDEREADONLY}, {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST},
        {ofCreatePrompt, OFN_CREATEPROMPT}, {ofEnableSizing, OFN_ENABLESIZING},
    };
    for (auto [option, flag] : flags)
        if (Options & option)
            ofn.Flags |= flag;

    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // A dialog ended by the end of the program reports OK with no name: that is a Cancel.
    if (!ok || Application->Terminated() || buffer[0] == '\0')
        return false;
    FileName = buffer.data();
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}
