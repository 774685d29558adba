#include "app/SessionBus.h"
#include "app/WindowArguments.h"
#include "files/SignalCleanup.h"
#include "toolkit/Application.h"
#include "ui/Unit1.h"

#include <iostream>

using namespace combinations;

int main(int argc, char** argv)
{
    const WindowArguments arguments =
        ReadWindowArguments({argv + 1, argv + argc}, std::cout, std::cerr);
    if (!arguments.openWindow)
        return arguments.status;
    // TERM, INT and HUP end the program at once, a run or a save with it, without a prompt:
    // a save's temporary file goes, and the old file stays as it was.
    InstallSignalCleanup();
    NoSessionBusOfOurOwn();
    // Qt gets the program's name alone: the window reads none of Qt's own options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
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
