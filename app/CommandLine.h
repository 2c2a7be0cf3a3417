#pragma once

// The program's command line. Without a window: `--calc FILE…` (optionally `--json`),
// `--report FILE --output OUT.pdf|.odt|.doc|.docx`,
// `--help`, `--version`; these run on a QCoreApplication and need no display. Otherwise the
// windows start, optionally with one circuit file to open.

#include "CircuitData.h"
#include "StandardCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace viltar {

// Exit status of a run without windows.
inline constexpr int ExitEveryDeviceDisconnects = 0;
inline constexpr int ExitSomeDeviceDoesNotDisconnect = 1;
inline constexpr int ExitError = 2;

// Whether the arguments ask for a run without windows.
bool IsCommandLineRun(int argc, char** argv);
// That run, from parsing to the last file; returns the exit status.
int RunCommandLine(int argc, char** argv);

// The windows' start as the arguments give it, once the application object has taken the
// toolkit's own options: at most one circuit file. A refusal is printed to stderr and comes
// with the exit status.
struct TGuiStart
{
    QString CircuitFilePath; // empty: nothing to open
    std::optional<int> ExitStatus;
};
TGuiStart GuiStartOf(const QStringList& arguments);

// One file of `--calc`: read, its inputs replayed, calculated.
struct TFileCalculation
{
    QString Path;
    std::optional<TCircuitData> Circuit; // none when the file could not be calculated
    // The check by ГОСТ 28249-93 beside the results, whenever Circuit is there.
    TStandardCheckOutcome StandardCheck;
    std::vector<std::string> Warnings; // what the windows would show in message boxes
    std::string Error;                 // names the file
};
TFileCalculation CalculateFile(const QString& path);
// The printed forms: per file its name, the section-end currents as the summary page shows
// them, the current line, the verdict line and the standard's check line; or a JSON array
// with the same per file.
QByteArray CalculationText(const std::vector<TFileCalculation>& calculations);
QByteArray CalculationJson(const std::vector<TFileCalculation>& calculations);
// 2 when a file failed, else 1 when a device does not disconnect, else 0.
int ExitStatusOf(const std::vector<TFileCalculation>& calculations);

} // namespace viltar
