// A test case that cannot be undone inside a process (the end of the program) runs in a copy of
// the test program of its own, started in a folder of its own that is also its program folder:
// settings, batch files and bug report go there.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "support/TestSupport.h"

// The case this process was started for by RunInOwnProcess; empty in the test program's own run.
std::string OwnProcessCase();

// Runs the test `test` ("Suite.DISABLED_Name") of a copy of this program in `dir`, for the case
// `name`. The exit code; -1 when it did not end within `limit` (it is then ended here), -2 when
// it could not start.
int RunInOwnProcess(const std::string& test, const std::string& name, const TempFolder& dir,
                    std::chrono::milliseconds limit = std::chrono::seconds(60));

// The exit code of a started process once it `ended`; -1 when it did not, after ending it here.
// Its handles are closed either way.
int ExitCodeOf(PROCESS_INFORMATION& process, bool ended);

// A visible top-level window of this process of the class and caption (null matches any).
HWND VisibleWindowOfThisProcess(const char* className, const char* caption);
// The same, waited for up to 20 seconds; null when none showed.
HWND WaitForWindow(const char* className, const char* caption);
