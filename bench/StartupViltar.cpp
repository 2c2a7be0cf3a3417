// The program's start-up as main.cpp makes it (application object, decimal separator, the
// report's automation run time and "Word.Application" registered, the eight windows, the main
// window shown), ending with status 0 once the main window is exposed. Timed as a whole process
// against StartupBareWindow.cpp.

#include "WindowExposure.h"

#include "Automation.h"
#include "NumberText.h"
#include "ReportRun.h"
#include "Startup.h"
#include "Unit1.h"
#include "WordAutomation.h"
#include "WriterApplication.h"
#include "toolkit/Application.h"

#include <memory>

int main(int argc, char** argv)
{
    viltar::toolkit::TApplication application(argc, argv);
    viltar::SetDecimalSeparator(viltar::LocaleDecimalSeparator());
    viltar::automation::CoInitialize();
    const viltar::writer::WriterOptions officeOptions;
    viltar::writer::RegisterWordApplication(officeOptions);

    bool exposed = false;
    {
        const std::unique_ptr<viltar::TForm1> mainWindow = viltar::CreateWindows();
        mainWindow->SetReportPlaces({viltar::ReportTemplatePath(), officeOptions.OfficeExecutable});
        mainWindow->show();
        exposed = viltar::bench::WaitUntilExposed(*mainWindow);
    }

    viltar::WordRelease();
    viltar::automation::CoUninitialize();
    return exposed ? 0 : 1;
}
