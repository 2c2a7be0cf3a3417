#pragma once

// A circuit kept in a file: the user's choices as the lists' entry texts (never list
// positions, so a reordered list cannot change a stored circuit), the length and arc texts,
// and the results of the last calculation as they were written, for traceability.
// The file is UTF-8 JSON, "format" and "version" first, the other keys in a fixed order.

#include "SectionResistance.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace viltar {

inline constexpr std::string_view CircuitFileFormat = "viltar-circuit";
inline constexpr int CircuitFileVersion = 1;
inline constexpr std::string_view CircuitFileExtension = ".viltar";
// A circuit takes about 2 KiB; anything far larger is not a circuit file.
inline constexpr qint64 MaxCircuitFileBytes = 1024 * 1024;

// One section as its dialog's lists and length field held it at OK.
struct TSectionInputs
{
    std::string KindText;     // an entry of the kind list
    std::string MaterialText; // of the material list of the kind
    // Metres as typed, with the locale's decimal separator (the file writes a point).
    std::string LengthText;
    std::string PhaseCrossSectionText; // of the cross-section list of the kind
    std::string NeutralCrossSectionText;

    bool operator==(const TSectionInputs&) const = default;
};

// The device dialog's lists and box.
struct TDeviceInputs
{
    std::string KindText;         // "Автомат. выкл." or "Предохранитель"
    std::string RatingText;       // an entry of the rating list of the kind
    std::string SafetyFactorText; // an entry of the safety factor list ("1.10")
    // An entry of the release factor list; empty when none was chosen (a fuse, or a breaker
    // whose independent release is used).
    std::string ReleaseFactorText;
    bool IndependentReleaseUsed = false;

    bool operator==(const TDeviceInputs&) const = default;
};

// Everything a user enters for one circuit.
struct TCircuitInputs
{
    std::string PowerText;
    std::string VoltageClassText;
    std::string SchemeText;
    std::vector<TSectionInputs> Sections; // sections 1 .. n of the line, 1 <= n <= 5
    std::string ArcResistanceText;        // mΩ, digits
    TDeviceInputs Device;

    bool operator==(const TCircuitInputs&) const = default;
};

// The last calculation's results as the record held them.
struct TCircuitResults
{
    std::array<double, 4> SectionEndCurrentA{};
    std::array<std::string, 4> SectionEndCurrentText;
    double EndCurrentA = 0.0;
    std::string EndCurrentText;
    double OperatingCurrentA = 0.0;
    std::string CurrentLine;
    std::string VerdictLine;

    bool operator==(const TCircuitResults&) const = default;
};

struct TCircuitFile
{
    TCircuitInputs Inputs;
    std::optional<TCircuitResults> Results; // none before the first calculation

    bool operator==(const TCircuitFile&) const = default;
};

// A file that cannot be read or written, or inputs that name no list entry. The message is
// Russian, names the file where there is one, and says what is wrong.
class ECircuitFileError : public std::runtime_error
{
public:
    explicit ECircuitFileError(const std::string& message);
};

// What is wrong with the inputs, in Russian; empty when every text is an entry of its list,
// the length of every section is a number above 0 and at most MaxSectionLengthM and the arc
// resistance is digits within the 32-bit range.
std::string InputsProblem(const TCircuitInputs& inputs);

// The file's text. Throws ECircuitFileError when the inputs have a problem.
QByteArray CircuitFileText(const TCircuitFile& file);
// Reads a file's text; fileName only names the file in the message of ECircuitFileError.
TCircuitFile ParseCircuitFile(const QByteArray& text, const QString& fileName);

// Reads and checks a circuit file.
TCircuitFile ReadCircuitFile(const QString& path);
// Writes atomically: a failed save leaves the old file whole. Throws ECircuitFileError with
// the reason.
void WriteCircuitFile(const QString& path, const TCircuitFile& file);

// The example circuits installed with the program (share/viltar/examples beside its lib/
// directory); empty when the program runs from elsewhere, a build tree say. Needs the
// application object.
QString InstalledExamplesDirectory();

} // namespace viltar
