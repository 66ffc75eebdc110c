// The one source of wall-clock time and local calendar date for everything the game stamps.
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
    virtual int64_t nowSeconds() const = 0;
    virtual CalendarDate localDate() const = 0;
};

// The operating system's clock and local time zone.
class SystemWallClock : public WallClock {
public:
    int64_t nowSeconds() const override;
    CalendarDate localDate() const override;
};

// A clock that moves only when told; its calendar is UTC so runs are reproducible.
class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(int64_t start = 1'767'225'600) : now_(start) {}  // 2026-01-01
    int64_t nowSeconds() const override { return now_; }
    CalendarDate localDate() const override;
    void set(int64_t seconds) { now_ = seconds; }
    void advance(int64_t seconds) { now_ += seconds; }

private:
    int64_t now_;
};

WallClock& wallClock();
// nullptr restores the system clock.
void setWallClock(std::shared_ptr<WallClock> clock);

}  // namespace engine
