#pragma once

// Starting a LibreOffice process: the launcher is spawned with an argument vector in its own
// process group, and reaped in the background so that no zombie remains.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Instead of opening the pipe, asks the office running on the profile to close it; started
    // alone, the launcher ends at once.
    bool Unaccept = false;
};

inline constexpr const char* OfficeTokenVariable = "ViltarOfficeToken";

// A pipe name no other instance in this or another process uses.
std::string MakeUniquePipeName();
// True when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool NoDisplay();
// The file URL of an absolute path, percent-encoded.
std::string FileUrlFromAbsolutePath(const std::string& path);

// Removes office pipes of this user in /tmp whose name starts with prefix and on which nothing
// listens any more (left behind by killed offices).
void RemoveStalePipes(const std::string& namePrefix) noexcept;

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
    // SIGTERM (and SIGCONT, for a stopped office) to the process group, then SIGKILL if it is
    // still there after the grace time. Does nothing once the launcher has ended (its group id
    // may then be reused). Safe from any thread.
    void EndProcessGroup(std::chrono::milliseconds grace);
    // SIGKILL to the process group at once, waiting up to wait for the launcher to end, then
    // removes the office pipes the group held. For an office that stopped answering: its
    // documents are hidden and unsaved, nothing is lost.
    void KillProcessGroup(std::chrono::milliseconds wait);

private:
    // The office pipes (sockets of this user under /tmp) that the group's processes hold.
    std::vector<std::string> GroupPipeFiles() const;
    std::vector<std::string> GroupPipeFilesOrThrow() const;

    struct Reaped;
    pid_t pid_ = -1;
    std::shared_ptr<Reaped> reaped_;
};

} // namespace viltar::writer
