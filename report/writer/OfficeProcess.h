#pragma once

// Starting a LibreOffice process: the launcher is spawned with an argument vector in its own
// process group, and reaped in the background so that no zombie remains.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace viltar::writer {

struct OfficeLaunch
{
    std::string Executable;
    std::string ProfileDirectory; // empty: the user's profile
    std::string PipeName;
    bool Headless = true;
    // A value the started office reports back as its bootstrap variable OfficeTokenVariable,
    // which tells whether a connection reached this very process or an office it handed over to.
    std::string Token;
};

inline constexpr const char* OfficeTokenVariable = "ViltarOfficeToken";

// A pipe name no other instance in this or another process uses.
std::string MakeUniquePipeName();
// True when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool NoDisplay();
// The file URL of an absolute path, percent-encoded.
std::string FileUrlFromAbsolutePath(const std::string& path);

class OfficeProcess
{
public:
    // Spawns the office; EAutomationError when the executable cannot be started.
    explicit OfficeProcess(const OfficeLaunch& launch);
    // Neither waits nor signals: a running office keeps running and is reaped when it ends.
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    bool HasExited() const;
    // The wait status once the launcher has ended.
    std::optional<int> WaitStatus() const;
    // True when the launcher ended within the timeout.
    bool WaitForExit(std::chrono::milliseconds timeout) const;
    // SIGTERM to the process group, then SIGKILL if it is still there after the grace time.
    // Does nothing once the launcher has ended (its group id may then be reused).
    void EndProcessGroup(std::chrono::milliseconds grace);

private:
    struct Reaped;
    pid_t pid_ = -1;
    std::shared_ptr<Reaped> reaped_;
};

} // namespace viltar::writer
