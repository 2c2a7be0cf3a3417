#pragma once

// Bounds blocking calls to another process: while a call is under way and its deadline passes,
// the watchdog's own thread runs the action given for it (cutting the connection the call waits
// on makes the call fail at once).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace viltar::writer {

class CallWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    CallWatchdog();
    // Stops the thread; an action under way is finished first.
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // Runs call with onOverrun armed for the deadline. A call inside another bounded call runs
    // under the outer deadline.
    template <typename Call>
    decltype(auto) Bounded(Clock::time_point deadline, std::function<void()> onOverrun, Call&& call)
    {
        if (armed_) {
            return call();
        }
        const Armed armed(*this, deadline, std::move(onOverrun));
        return call();
    }

private:
    // Arms on construction and disarms on destruction, waiting for an action under way.
    class Armed
    {
    public:
        Armed(CallWatchdog& watchdog, Clock::time_point deadline, std::function<void()> onOverrun);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

    private:
        CallWatchdog& watchdog_;
    };

    void Watch();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> deadline_;
    std::function<void()> onOverrun_;
    bool acting_ = false;
    bool stopping_ = false;
    bool armed_ = false;
    std::thread thread_;
};

} // namespace viltar::writer
