#include "Program.h"

#include "Automation.h"
#include "CircuitDocument.h"
#include "EndSignals.h"
#include "NumberText.h"
#include "ReportRun.h"
#include "Startup.h"
#include "Unit1.h"
#include "WordAutomation.h"
#include "WriterApplication.h"

#include <QIcon>

namespace viltar {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : ProgramIconSizes) {
        icon.addFile(QStringLiteral(":/icon/viltar-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

TProgram::TEndSignalsFirst::TEndSignalsFirst()
{
    InstallEndSignals();
}

TProgram::TProgram(int& argc, char** argv)
    : application_(argc, argv)
{
    SetDecimalSeparator(LocaleDecimalSeparator());
    // Every window created from here on carries it.
    toolkit::TApplication::setWindowIcon(ProgramIcon());
    // The report's automation run time lives on the GUI thread for the whole run; the
    // "Word.Application" class is served by the system's LibreOffice and the user's profile.
    automation::CoInitialize();
    const writer::WriterOptions officeOptions;
    writer::RegisterWordApplication(officeOptions);
    mainWindow_ = CreateWindows();
    mainWindow_->SetReportPlaces({ReportTemplatePath(), officeOptions.OfficeExecutable});
}

void TProgram::OpenStartFile()
{
    if (!startFile_.isEmpty()) {
        toolkit::RunHandler([this] { mainWindow_->Document().OpenStartFile(startFile_); });
    }
}

TProgram::~TProgram()
{
    mainWindow_.reset();
    // The office itself stays: the user has the report open in it.
    WordRelease();
    automation::CoUninitialize();
}

} // namespace viltar
