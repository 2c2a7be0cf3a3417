#include "OfficeSandbox.h"

#include "OfficeProcess.h"
#include "UnoConnection.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace viltar::bench {

namespace uno = css::uno;
using namespace std::chrono_literals;

namespace {

constexpr auto ConnectWait = 10s;
constexpr auto ExitWait = 15s;
constexpr auto SignalWait = 5s;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The argument by which the office processes of a profile are known.
std::string ProfileArgument(const std::filesystem::path& profile)
{
    return "-env:UserInstallation=" + writer::FileUrlFromAbsolutePath(profile.string());
}

std::vector<pid_t> ProcessesWithArgument(const std::string& argument)
{
    std::vector<pid_t> processes;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return processes;
    }
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == getpid()) {
            continue;
        }
        const std::string commandLine =
            ReadFile("/proc/" + std::string(entry->d_name) + "/cmdline");
        for (std::size_t start = 0; start < commandLine.size();) {
            std::size_t stop = commandLine.find('\0', start);
            if (stop == std::string::npos) {
                stop = commandLine.size();
            }
            if (commandLine.compare(start, stop - start, argument) == 0) {
                processes.push_back(static_cast<pid_t>(pid));
                break;
            }
            start = stop + 1;
        }
    }
    closedir(proc);
    return processes;
}

// The server spawns each office in a process group of its own; ours is never signalled.
void SignalGroups(const std::vector<pid_t>& processes, int signal)
{
    std::set<pid_t> groups;
    for (const pid_t process : processes) {
        const pid_t group = getpgid(process);
        if (group > 1 && group != getpgrp()) {
            groups.insert(group);
        } else {
            kill(process, signal);
        }
    }
    for (const pid_t group : groups) {
        kill(-group, signal);
    }
}

template <typename Done>
bool WaitUntil(std::chrono::milliseconds timeout, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// SIGTERM, then SIGKILL; true when nothing is left.
bool SignalUntilGone(const std::string& argument)
{
    const auto gone = [&argument] { return ProcessesWithArgument(argument).empty(); };
    if (gone()) {
        return true;
    }
    SignalGroups(ProcessesWithArgument(argument), SIGTERM);
    if (!WaitUntil(SignalWait, gone)) {
        SignalGroups(ProcessesWithArgument(argument), SIGKILL);
        WaitUntil(SignalWait, gone);
    }
    return gone();
}

// The sockets in /tmp of the office processes of a profile (its pipe and its single-instance
// pipe), found by the socket inodes the processes hold: an office that is killed leaves them
// behind.
std::vector<std::string> OfficeSockets(const std::string& profileArgument)
{
    std::set<std::string> inodes;
    for (const pid_t process : ProcessesWithArgument(profileArgument)) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 "/proc/" + std::to_string(process) + "/fd", error)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(entry, linkError).string();
            if (!linkError && target.rfind("socket:[", 0) == 0) {
                inodes.insert(target.substr(8, target.size() - 9));
            }
        }
    }
    std::vector<std::string> sockets;
    std::istringstream table(ReadFile("/proc/net/unix"));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, path;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
        if (inodes.count(inode) != 0 && path.rfind("/tmp/OSL_PIPE_", 0) == 0) {
            sockets.push_back(path);
        }
    }
    return sockets;
}

// The prefix of the pipe names this process gives its offices.
std::string PipePrefix()
{
    return "viltar_bench_" + std::to_string(getpid()) + "_";
}

// Removes the sockets given and every socket of a pipe named by this process.
void RemoveSockets(const std::vector<std::string>& sockets) noexcept
{
    std::error_code error;
    for (const std::string& socket : sockets) {
        std::filesystem::remove(socket, error);
    }
    const std::string ownPipes = "OSL_PIPE_" + std::to_string(getuid()) + "_" + PipePrefix();
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
        if (entry.path().filename().string().rfind(ownPipes, 0) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

void RequestTermination(const std::string& pipeName)
{
    try {
        const std::shared_ptr<writer::OfficeLink> link = writer::ConnectToOffice(
            pipeName, std::chrono::steady_clock::now() + ConnectWait, [] { return std::string(); });
        const uno::Reference<css::frame::XDesktop2> desktop =
            css::frame::Desktop::create(link->OfficeContext());
        const uno::Reference<css::container::XEnumeration> components =
            desktop->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            const uno::Reference<css::util::XCloseable> closeable(components->nextElement(),
                                                                  uno::UNO_QUERY);
            if (closeable.is()) {
                closeable->close(true);
            }
        }
        desktop->terminate();
    } catch (...) {
        // The office often closes the bridge while it terminates; what is left gets signals.
    }
}

std::atomic<bool> Interrupted{false};

// Blocks the ending signals in every thread to come and takes them here. No office is started
// any more; every office on the profile is ended (again while new ones still show up, in case
// one was being started at that moment), the directory removed, and the benchmark exits with
// the signal's status. The sandbox's destructor waits for that meanwhile.
void WatchSignals(std::string profileArgument, std::filesystem::path root)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, profileArgument = std::move(profileArgument), root = std::move(root)] {
        int received = 0;
        if (sigwait(&signals, &received) != 0) {
            return;
        }
        Interrupted = true;
        std::vector<std::string> sockets;
        for (int quietScans = 0; quietScans < 2;) {
            quietScans = ProcessesWithArgument(profileArgument).empty() ? quietScans + 1 : 0;
            for (std::string& socket : OfficeSockets(profileArgument)) {
                sockets.push_back(std::move(socket));
            }
            SignalUntilGone(profileArgument);
            std::this_thread::sleep_for(300ms);
        }
        RemoveSockets(sockets);
        std::error_code error;
        std::filesystem::remove_all(root, error);
        std::_Exit(128 + received);
    }).detach();
}

} // namespace

TOfficeSandbox::TOfficeSandbox()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "viltar-bench-office-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory: " +
                                 std::string(std::strerror(errno)));
    }
    root_ = pattern;
    profile_ = root_ / "profile";
    const std::filesystem::path officeTemp = root_ / "tmp";
    std::filesystem::create_directories(profile_);
    std::filesystem::create_directories(officeTemp);
    // The office's own temporary files stay inside the sandbox.
    setenv("TMPDIR", officeTemp.c_str(), 1);
    WatchSignals(ProfileArgument(profile_), root_);
}

TOfficeSandbox::~TOfficeSandbox()
{
    if (Interrupted) {
        // The watching thread ends the offices and the process; nothing may race it.
        for (;;) {
            std::this_thread::sleep_for(1s);
        }
    }
    const std::vector<std::string> sockets = OfficeSockets(ProfileArgument(profile_));
    SignalUntilGone(ProfileArgument(profile_));
    RemoveSockets(sockets);
    std::error_code error;
    std::filesystem::remove_all(root_, error);
}

bool TOfficeSandbox::IsInterrupted()
{
    return Interrupted;
}

std::string TOfficeSandbox::NewPipeName()
{
    return PipePrefix() + std::to_string(++pipeCount_);
}

std::vector<pid_t> TOfficeSandbox::OfficeProcesses() const
{
    return ProcessesWithArgument(ProfileArgument(profile_));
}

bool TOfficeSandbox::EndOffice(const std::string& pipeName)
{
    const std::string argument = ProfileArgument(profile_);
    const std::vector<std::string> sockets = OfficeSockets(argument);
    if (!ProcessesWithArgument(argument).empty()) {
        RequestTermination(pipeName);
    }
    const bool ended = WaitUntil(ExitWait, [&] { return ProcessesWithArgument(argument).empty(); });
    if (!ended) {
        SignalUntilGone(argument);
    }
    RemoveSockets(sockets);
    return ended;
}

} // namespace viltar::bench
