#include "NumberText.h"
#include "Startup.h"
#include "Unit1.h"
#include "toolkit/Application.h"

#include <memory>

int main(int argc, char** argv)
{
    viltar::toolkit::TApplication application(argc, argv);
    viltar::SetDecimalSeparator(viltar::LocaleDecimalSeparator());
    const std::unique_ptr<viltar::TForm1> mainWindow(viltar::CreateWindows());
    mainWindow->show();
    return viltar::toolkit::TApplication::exec();
}
