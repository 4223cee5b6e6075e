/*
 * Reads the system's clocks and converts them to the PC model's forms. The current time and packed
 * file dates both go through LocalDateTimeAt, so they share its time zone and leap-second rule.
 * The millisecond counters use monotonic clocks, which setting the date does not move.
 */
#include "host/os/clock.h"

#include <time.h>

#include <cerrno>

namespace host {

pc::DateTime LocalDateTimeAt(std::time_t seconds, long nanoseconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  pc::DateTime now;
  now.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  now.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  now.day = static_cast<std::uint8_t>(local.tm_mday);
  now.dayOfWeek = static_cast<std::uint8_t>(local.tm_wday);
  now.hour = static_cast<std::uint8_t>(local.tm_hour);
  now.minute = static_cast<std::uint8_t>(local.tm_min);
  // A leap second reads as the last ordinary second, as a DOS clock knows no 60.
  now.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // Cut, not rounded, so it stays within 0 to 99: 987654321 ns gives 98.
  now.hundredths = static_cast<std::uint8_t>(nanoseconds / 10000000L);
  return now;
}

timespec WallClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

pc::DateTime LocalDateTime() {
  timespec ts = WallClockNow();
  return LocalDateTimeAt(ts.tv_sec, ts.tv_nsec);
}

namespace {

std::uint64_t MillisecondsOf(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec / 1000000L);
}

}  // namespace

std::uint64_t MonotonicMilliseconds() { return MillisecondsOf(CLOCK_MONOTONIC); }

std::uint64_t CoarseMonotonicMilliseconds() { return MillisecondsOf(CLOCK_MONOTONIC_COARSE); }

void SleepMilliseconds(unsigned ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep puts the time left back into the same variable, so a retry sleeps only the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::uint32_t PackDosDateTime(std::time_t seconds) {
  pc::DateTime t = LocalDateTimeAt(seconds, 0);
  if (t.year < 1980) return (1u << 5 | 1u) << 16;
  // The year has seven bits, and 1980 + 127 is 2107; a later year would overflow the date word.
  if (t.year > 2107) t.year = 2107;
  std::uint32_t date = static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  // 13:45:30 packs as 13 << 11 | 45 << 5 | 15, which is 0x6DAF.
  std::uint32_t time = static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

}  // namespace host
