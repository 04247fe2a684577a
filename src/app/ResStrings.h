// The program's string table: ids shared by resources/app.rc and the code, and the loader.
#pragma once

#define IDS_UNNAMED_BATCH 1001
#define IDS_SELECT_FOLDER 1002
#define IDS_WRONG_PARAMETERS 1003
#define IDS_HOME_URL 1004
#define IDS_MAIL_URL 1005
#define IDS_HOME_TEXT 1006
#define IDS_MAIL_TEXT 1007

#ifndef RC_INVOKED
#include <string>

// The entry of the program file's string table; empty when there is none.
std::string LoadResString(unsigned id);
#endif
