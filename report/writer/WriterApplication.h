#pragma once

// The "Word.Application" automation class served by LibreOffice Writer. Plain C++: the UNO
// machinery stays inside the library.

#include "Automation.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace viltar::writer {

struct WriterOptions
{
    std::string OfficeExecutable = "/usr/lib/libreoffice/program/soffice";
    // Empty: the user's own profile (and possibly the user's running LibreOffice).
    std::string ProfileDirectory;
    // Empty: a name unique to each instance.
    std::string PipeName;
    // Default: headless when neither DISPLAY nor WAYLAND_DISPLAY is set.
    std::optional<bool> Headless;
    // How long the office may take to answer; when a call overruns, the connection is cut, an
    // office this server started is killed, and the call fails.
    struct TDeadlines
    {
        // From starting the office to connected and set up.
        std::chrono::milliseconds Start{20000};
        // Loading a document.
        std::chrono::milliseconds Open{20000};
        // Showing the filled document.
        std::chrono::milliseconds Show{20000};
        // Any other call: a fill, a line.
        std::chrono::milliseconds Call{5000};
        // Closing the hidden documents and ending an office this server started.
        std::chrono::milliseconds End{10000};
    } Deadlines;
};

inline constexpr const char* WordApplicationProgId = "Word.Application";

// Registers the factory for "Word.Application" (replacing an earlier registration).
void RegisterWordApplication(WriterOptions options = {});

// One new Application object: starts or reuses the office and connects to it.
// EAutomationError when the office cannot be started or reached in time.
std::shared_ptr<automation::IDispatch> CreateWordApplication(const WriterOptions& options);

} // namespace viltar::writer
