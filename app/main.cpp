#include "Program.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    viltar::TProgram program(argc, argv);
    program.MainWindow().show();
    return viltar::toolkit::TApplication::exec();
}
