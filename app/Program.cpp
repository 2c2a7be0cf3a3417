#include "Program.h"

#include "Automation.h"
#include "EndSignals.h"
#include "NumberText.h"
#include "ReportRun.h"
#include "Startup.h"
#include "Unit1.h"
#include "WordAutomation.h"
#include "WriterApplication.h"

namespace viltar {

TProgram::TEndSignalsFirst::TEndSignalsFirst()
{
    InstallEndSignals();
}

TProgram::TProgram(int& argc, char** argv)
    : application_(argc, argv)
{
    SetDecimalSeparator(LocaleDecimalSeparator());
    // The report's automation run time lives on the GUI thread for the whole run; the
    // "Word.Application" class is served by the system's LibreOffice and the user's profile.
    automation::CoInitialize();
    const writer::WriterOptions officeOptions;
    writer::RegisterWordApplication(officeOptions);
    mainWindow_ = CreateWindows();
    mainWindow_->SetReportPlaces({ReportTemplatePath(), officeOptions.OfficeExecutable});
}

TProgram::~TProgram()
{
    mainWindow_.reset();
    // The office itself stays: the user has the report open in it.
    WordRelease();
    automation::CoUninitialize();
}

} // namespace viltar
