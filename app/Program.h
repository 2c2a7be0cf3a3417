#pragma once

// The program as main() runs it: the application object, the decimal separator of the
// user's locale, the report's automation run time with "Word.Application" served by the
// system's LibreOffice, and the eight windows with the report's places set. The main window
// is not shown yet. The destructor ends in the reverse order.

#include "toolkit/Application.h"

#include <memory>

namespace viltar {

class TForm1;

class TProgram
{
public:
    TProgram(int& argc, char** argv);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TForm1& MainWindow() { return *mainWindow_; }

private:
    // Before the application object, whose threads must inherit the blocked end signals.
    struct TEndSignalsFirst
    {
        TEndSignalsFirst();
    } endSignals_;
    toolkit::TApplication application_;
    std::unique_ptr<TForm1> mainWindow_;
};

} // namespace viltar
