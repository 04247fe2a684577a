// Batch files of the main window: New, Load, Save, Save as, the autosave and the start-up load.
// File errors are not caught here: they end the command and reach the application's handler.
#include "app/MAin.h"

#include "app/BatchFile.h"
#include "app/ResStrings.h"
#include "classlib/ActnList.h"
#include "classlib/Dialogs.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"

namespace {
// Save dialogs open now, of an autosave tick or of a command.
int SaveDialogsOpen = 0;

// Asks for a batch file name; true with the name when the user chose one.
bool AskBatchName(TSaveDialog& dialog, std::string& name)
{
    struct TOpenCount {
        TOpenCount() { ++SaveDialogsOpen; }
        ~TOpenCount() { --SaveDialogsOpen; }
    } open;
    if (!dialog.Execute())
        return false;
    name = dialog.FileName;
    return true;
}

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void PauseAndClear(TGridCollection& items)
{
    for (int i = 0; i < items.Count(); ++i)
        items[i]->Pause();
    items.Clear();
}
} // namespace

void TShuttexForm::actBatchNewExecute(TObject* Sender)
{
    FBatchFileName = LoadResString(IDS_UNNAMED_BATCH);
    PauseAndClear(*JobGrid1->Items());
    JobGrid1->Update();
}

void TShuttexForm::actBatchLoadExecute(TObject* Sender)
{
    if (!OpenDialog1->Execute())
        return;
    FBatchFileName = OpenDialog1->FileName;
    LoadBatch(FBatchFileName);
    JobGrid1->Update();
}

// Also Timer1's handler: the autosave. A tick while a save dialog or the close question is open
// does nothing, rather than put a save dialog over it.
void TShuttexForm::actBatchSaveExecute(TObject* Sender)
{
    if (Sender == Timer1 && (SaveDialogsOpen > 0 || Closing()))
        return;
    if (FBatchFileName == LoadResString(IDS_UNNAMED_BATCH)) {
        std::string name;
        if (!AskBatchName(*SaveDialog1, name))
            return;
        FBatchFileName = name;
    }
    WriteBatchFile(*JobGrid1->Items(), FBatchFileName);
}

void TShuttexForm::actBatchSaveAsExecute(TObject* Sender)
{
    std::string name;
    if (!AskBatchName(*SaveDialog1, name))
        return;
    FBatchFileName = name;
    actBatchSave->Execute();
}

void TShuttexForm::LoadBatch(const std::string& FileName)
{
    try {
        ReadBatchFile(*JobGrid1, FileName);
    } catch (...) {
        // The list no longer matches the file (part of it, or the list of before): a later
        // save, autosave or closing, must ask for a name rather than cut the file. A file that
        // is not there keeps its name, so that the next save creates it.
        if (PathExists(FileName))
            FBatchFileName = LoadResString(IDS_UNNAMED_BATCH);
        throw;
    }
}
