// The host clock in the local time zone, and the packed time of directory entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/os/clock.h"

namespace {

// Puts the process in a given time zone for as long as the object lives: the constructor saves TZ,
// and the destructor restores it, or unsets it if it was not set before. TZ belongs to the whole
// process, so nested objects must end in reverse order.
class InTimeZone {
 public:
  explicit InTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr std::time_t kNewYear1990Utc = 631152000;  // Monday 1 January 1990, 00:00 UTC

TEST(HostClock, LocalDateAndTime) {
  // 3723 seconds past midnight is 01:02:03, and 567,000,000 ns is cut, not rounded, to 56
  // hundredths. EST5 is five hours behind UTC, so the New Year's midnight there is still 19:00 on
  // Sunday, day 0, of the old year.
  struct Case {
    const char* zone;
    std::time_t at;
    long ns;
    pc::DateTime expected;
  } cases[] = {
      {"UTC0", kNewYear1990Utc + 3723, 567'000'000, {1990, 1, 1, 1, 1, 2, 3, 56}},
      {"EST5", kNewYear1990Utc, 0, {1989, 12, 31, 0, 19, 0, 0, 0}},
      {"UTC0", 951782400, 999'999'999, {2000, 2, 29, 2, 0, 0, 0, 99}},
  };
  for (const Case& c : cases) {
    InTimeZone zone(c.zone);
    pc::DateTime t = host::LocalDateTimeAt(c.at, c.ns);
    EXPECT_EQ(t.year, c.expected.year) << c.at;
    EXPECT_EQ(t.month, c.expected.month) << c.at;
    EXPECT_EQ(t.day, c.expected.day) << c.at;
    EXPECT_EQ(t.dayOfWeek, c.expected.dayOfWeek) << c.at;
    EXPECT_EQ(t.hour, c.expected.hour) << c.at;
    EXPECT_EQ(t.minute, c.expected.minute) << c.at;
    EXPECT_EQ(t.second, c.expected.second) << c.at;
    EXPECT_EQ(t.hundredths, c.expected.hundredths) << c.at;
  }
}

TEST(HostClock, PackedDirectoryTime) {
  InTimeZone zone("UTC0");
  // 1990-01-01 01:02:03: date (10 << 9 | 1 << 5 | 1), time (1 << 11 | 2 << 5 | 3 / 2).
  EXPECT_EQ(host::PackDosDateTime(kNewYear1990Utc + 3723), (5153u << 16) | 2113u);
  // Year 0, month 1 and day 1 pack to 1 << 5 | 1 = 0x21 in the high word, with a zero time below.
  EXPECT_EQ(host::PackDosDateTime(0), 0x00210000u);  // before 1980: 1 January 1980
}

}  // namespace
