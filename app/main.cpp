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

    // The report's automation run time lives on the GUI thread for the whole run; the
    // "Word.Application" class is served by the system's LibreOffice and the user's profile.
    viltar::automation::CoInitialize();
    const viltar::writer::WriterOptions officeOptions;
    viltar::writer::RegisterWordApplication(officeOptions);

    int exitCode = 0;
    {
        const std::unique_ptr<viltar::TForm1> mainWindow = viltar::CreateWindows();
        mainWindow->SetReportPlaces({viltar::ReportTemplatePath(), officeOptions.OfficeExecutable});
        mainWindow->show();
        exitCode = viltar::toolkit::TApplication::exec();
    }

    // The office itself stays: the user has the report open in it.
    viltar::WordRelease();
    viltar::automation::CoUninitialize();
    return exitCode;
}
