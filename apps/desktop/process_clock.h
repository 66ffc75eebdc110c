// How long this process has existed, for the desktop app's --report-first-frame.
#pragma once

// Seconds since the kernel started this process (exec and the loading of its libraries
// included), from /proc/self/stat; the start is known to a clock tick (10 ms on Linux).
// Negative when /proc cannot be read.
double secondsSinceProcessStart();

// The wall clock (seconds since 1970, to the microsecond), for a caller that noted the moment
// it started this process more finely than the kernel's clock tick.
double wallClockSeconds();
