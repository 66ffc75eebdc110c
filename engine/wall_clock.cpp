// System and manual clocks (wall and monotonic), and the process-wide choice between them.
#include "engine/wall_clock.h"

#include <ctime>
#include <time.h>

namespace engine {
namespace {
// std::tm counts years from 1900 and months from 0, but its day of the year already starts at 0.
CalendarDate fromTm(const std::tm& t) { return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_yday}; }

// Built on first use, so the clock is ready even for callers running during static initialization.
std::shared_ptr<WallClock>& current() {
    static std::shared_ptr<WallClock> clock = std::make_shared<SystemWallClock>();
    return clock;
}
}  // namespace

int64_t SystemWallClock::nowSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

int64_t SystemWallClock::monotonicSeconds() const {
    timespec now{};
#ifdef CLOCK_BOOTTIME
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0) return static_cast<int64_t>(now.tv_sec);
#endif
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec);
}

CalendarDate SystemWallClock::localDate() const {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return fromTm(t);
}

CalendarDate ManualWallClock::localDate() const {
    const std::time_t now = static_cast<std::time_t>(now_);
    std::tm t{};
    gmtime_r(&now, &t);
    return fromTm(t);
}

WallClock& wallClock() { return *current(); }

void setWallClock(std::shared_ptr<WallClock> clock) {
    // The pointer is never left null, so wallClock can dereference it without a check.
    current() = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

}  // namespace engine
