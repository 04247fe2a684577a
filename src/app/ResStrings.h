// The program's string table: ids shared by resources/app.rc and the code, and the loader.
#pragma once

#define IDS_UNNAMED_BATCH 1001
#define IDS_SELECT_FOLDER 1002
#define IDS_WRONG_PARAMETERS 1003
#define IDS_HOME_URL 1004
#define IDS_MAIL_URL 1005
#define IDS_HOME_TEXT 1006
#define IDS_MAIL_TEXT 1007
// The labels of the task properties dialog, rows 1 to 10 in order.
#define IDS_PROP_SOURCE 1101
#define IDS_PROP_DESTINATION 1102
#define IDS_PROP_SIZE 1103
#define IDS_PROP_DOWNLOADED 1104
#define IDS_PROP_REMAINING 1105
#define IDS_PROP_SPEED 1106
#define IDS_PROP_START_TIME 1107
#define IDS_PROP_ELAPSED_TIME 1108
#define IDS_PROP_REMAINING_TIME 1109
#define IDS_PROP_ERRORS 1110

#ifndef RC_INVOKED
#include <string>

// The entry of the program file's string table; empty when there is none.
std::string LoadResString(unsigned id);
#endif
