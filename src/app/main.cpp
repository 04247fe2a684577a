// Entry point.
#include <windows.h>

#include "classlib/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application->Initialize();
    Application->SetTitle("Shuttex");
    Application->Run();
    return 0;
}
