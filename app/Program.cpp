#include "Program.h"

#include "Automation.h"
#include "EndSignals.h"
#include "NumberText.h"
#include "ReportRun.h"
#include "Startup.h"
#include "Unit1.h"
#include "WordAutomation.h"
#include "WordServerModule.h"
#include "WriterApplication.h"

#include <QIcon>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace viltar {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : ProgramIconSizes) {
        icon.addFile(QStringLiteral(":/icon/viltar-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

std::string WordServerModulePath()
{
    if (const char* path = std::getenv(WordServerModuleVariable); path != nullptr && *path != 0) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    return (error ? std::filesystem::path(writer::WordServerModuleFileName)
                  : executable.parent_path() / writer::WordServerModuleFileName)
        .string();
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
    // "Word.Application" class is served by the system's LibreOffice and the user's profile,
    // through a module loaded when the first report needs it.
    automation::CoInitialize();
    automation::RegisterModuleClass(writer::WordApplicationProgId, WordServerModulePath(),
                                    writer::WordServerEntryPointName);
    mainWindow_ = CreateWindows();
    mainWindow_->SetReportPlaces({ReportTemplatePath(), writer::WriterOptions{}.OfficeExecutable});
}

TProgram::~TProgram()
{
    mainWindow_.reset();
    // The office itself stays when the user has the report open in it; one started for a
    // report that never came is ended.
    WordRelease();
    automation::EndClassPreparations();
    automation::CoUninitialize();
}

} // namespace viltar
