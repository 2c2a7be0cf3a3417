#pragma once

// Finding and ending the office processes that tests and benchmarks start on a private
// profile, and the sockets they leave behind when killed. Linux only: reads /proc.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace viltar::support {

std::string ReadWholeFile(const std::filesystem::path& path);

// Every process but this one with argument among its command-line arguments (what `pgrep -f`
// finds for a profile's "-env:UserInstallation=…").
std::vector<pid_t> ProcessesWithArgument(const std::string& argument);

// Signals the process group of each process; a group id of 0 or 1, or our own, is never
// signalled as a group (the process alone is, if its id is above 1).
void SignalGroups(const std::vector<pid_t>& processes, int signal);

// SIGTERM, then SIGKILL, to the processes with argument; true when none is left.
bool SignalUntilGone(const std::string& argument, std::chrono::milliseconds waitPerSignal);

// The office pipes in /tmp (OSL_PIPE_…) that the processes hold open: a killed office leaves
// them behind.
std::vector<std::string> OfficeSockets(const std::vector<pid_t>& processes);

template <typename Done>
bool WaitUntil(std::chrono::milliseconds timeout, Done done,
               std::chrono::milliseconds poll = std::chrono::milliseconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace viltar::support
