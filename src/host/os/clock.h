// The host clock as the PC model reads it: local date and time, a monotonic millisecond
// count, and the packed date and time of DOS directory entries.
#pragma once

#include <cstdint>
#include <ctime>

#include "pc/host.h"

namespace host {

// Now on the system's real-time clock, the one that file times are kept in.
timespec WallClockNow();
// Now, in the local time zone (TZ), as DOS get date and get time report it.
pc::DateTime LocalDateTime();
// The same for a given moment (seconds since 1970, nanoseconds within the second).
pc::DateTime LocalDateTimeAt(std::time_t seconds, long nanoseconds);
std::uint64_t MonotonicMilliseconds();
// The same clock read coarsely (to the scheduler's tick, a few ms): it costs next to nothing,
// for what asks it very often.
std::uint64_t CoarseMonotonicMilliseconds();
// Sleeps the whole time, a signal's interruption or not.
void SleepMilliseconds(unsigned ms);
// DOS packed form: date in the high word, time (2-second steps) in the low word. Moments
// before 1980 give 1 January 1980, 00:00.
std::uint32_t PackDosDateTime(std::time_t seconds);

}  // namespace host
