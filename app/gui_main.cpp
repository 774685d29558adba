#include "Application.h"
#include "SignalCleanup.h"
#include "Unit1.h"

#include <iostream>

int main(int argc, char** argv)
{
    // TERM, INT and HUP end the program at once, a run or a save with it, without a prompt:
    // a save's temporary file goes, and the old file stays as it was.
    InstallSignalCleanup();
    TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(QString()));
    }
    return 0;
}
