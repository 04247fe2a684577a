// The application-wide report of exceptions that escape an event handler.
#pragma once

#include <string>

// Installs the report as Application->OnException: each exception is appended to "bugreport.txt"
// in the program's folder and shown in a message box; then the program goes on.
void InstallCrashReport();

// The path of the report file.
std::string CrashReportFileName();

// The text the message box shows for an exception's message.
std::string CrashReportMessage(const std::string& message);
