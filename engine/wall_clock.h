// The one source of wall-clock time and local calendar date for everything the game stamps,
// and of the monotonic time that every duration is measured with.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct CalendarDate {
    int year = 1970;      // e.g. 2026
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int dayOfYear = 0;    // 0 = 1 January
};

class WallClock {
public:
    virtual ~WallClock() = default;
    // Wall-clock seconds since 1970, for the times a record or the calendar names. It can
    // jump back or forth when the system clock is set: never subtract two of them.
    virtual int64_t nowSeconds() const = 0;
    virtual CalendarDate localDate() const = 0;
    // Seconds on a clock that never goes back (its zero means nothing): what durations are
    // measured with (a game's length, the time in the background, seconds since first play).
    virtual int64_t monotonicSeconds() const = 0;
};

// A duration between two monotonicSeconds() readings, never negative.
inline int64_t secondsBetween(int64_t earlier, int64_t later) { return later > earlier ? later - earlier : 0; }

// The operating system's clock and local time zone.
class SystemWallClock : public WallClock {
public:
    int64_t nowSeconds() const override;
    CalendarDate localDate() const override;
    // The time since boot, counting a suspended machine's sleep (a phone in a pocket).
    int64_t monotonicSeconds() const override;
};

// A clock that moves only when told; its calendar is UTC so runs are reproducible.
class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(int64_t start = 1'767'225'600) : now_(start) {}  // 2026-01-01
    int64_t nowSeconds() const override { return now_; }
    CalendarDate localDate() const override;
    int64_t monotonicSeconds() const override { return monotonic_; }
    // The wall clock is set (a jump back or forth); the monotonic one stays.
    void set(int64_t seconds) { now_ = seconds; }
    // Time passes: both clocks move.
    void advance(int64_t seconds) {
        now_ += seconds;
        monotonic_ += seconds;
    }

private:
    int64_t now_;
    int64_t monotonic_ = 0;
};

WallClock& wallClock();
// nullptr restores the system clock.
void setWallClock(std::shared_ptr<WallClock> clock);

}  // namespace engine
