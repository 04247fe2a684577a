// The copy worker: copies one task's source into its destination block by block, resuming an
// existing destination by appending, and reports every step to its task on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/SysUtils.h"
#include "classlib/Thread.h"

class TGridCollectionItem;

class TShuttexThread : public TThread {
public:
    // Creates the worker; one created not suspended begins once the object is complete.
    // Raises Exception when no thread can be created.
    static TShuttexThread* Create(bool CreateSuspended, const std::string& Source,
                                  const std::string& Destination, int32_t BlockSize,
                                  TGridCollectionItem* Item);

    ~TShuttexThread() override;

    // Workers that exist now, ended ones not yet freed included (tests wait for 0).
    static int Running();

    // The task this worker still reports to (none once the task left the list); UI thread only.
    TGridCollectionItem* Item() const { return FItem; }

    // Sees every report that reaches a task, on the UI thread, as "Init(Size,Loaded)",
    // "Started", "Progress(Loaded)", "Paused", "Error" or "Completed".
    static std::function<void(TGridCollectionItem* item, const std::string& report)> OnReport;

protected:
    void Execute() override;
    // Leaves the task on the UI thread, whichever way the run ended (also a skipped one).
    void DoTerminate() override;

private:
    friend class TThread;
    friend class TGridCollectionItem;
    TShuttexThread(bool CreateSuspended, const std::string& Source, const std::string& Destination,
                   int32_t BlockSize, TGridCollectionItem* Item);

    void Copy();
    // Makes a report run on the UI thread; a task that has gone gets nothing.
    void Report(void (TShuttexThread::*report)());
    void SyncInit();
    void SyncProgress();
    void SyncPaused();
    void SyncStarted();
    void SyncError();
    void SyncCompleted();
    void SyncDetach();
    // Builds the observer's text only when someone listens: reports run once per block.
    void Tell(const char* report, int64_t value = -1, int64_t second = -1) const;

    TGridCollectionItem* FItem;
    std::string FSourcePath;
    std::string FDestinationPath;
    int64_t FSourceSize = 0;
    int64_t FPosition = 0;
    TDateTime FStartTime = 0;
    int64_t FResumeSize = 0;
    int32_t FBlockSize;
};
