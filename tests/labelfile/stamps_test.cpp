/*
 * Checks the exact text of the date and time stamps and of the month and day names. The stamps
 * take no date or time as an argument but read the clock, so each case sets the fixture's clock
 * first and then asks for the text. The name tests need no clock and do without the fixture.
 */
#include "labelfile/stamps.h"

#include <gtest/gtest.h>

#include "labelfile/label_fixture.h"

namespace {

using labeltest::LabelTest;

class StampTest : public LabelTest {};

struct DateCase {
  pc::DateTime when;
  int style;
  const char* text;
};

// The day of the week is taken as given, 0 for Sunday to 6 for Saturday, so it must be passed to
// suit the date. The time fields keep their defaults.
pc::DateTime Date(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t dayOfWeek) {
  pc::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.dayOfWeek = dayOfWeek;
  return t;
}

// The 99 hundredths show that a stamp cuts off and does not round up: 11:59:59.99 is still 11:59
// AM.
pc::DateTime Time(std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
  pc::DateTime t = Date(1990, 1, 5, 5);
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = 99;
  return t;
}

// Styles 1 and 2 fill month and day with a zero, 3 and 4 fill the day with a blank, which keeps
// the columns: " 5 Jan 1990". The year 2000 shortens to "00", and the unknown style 9 gives an
// empty text.
TEST_F(StampTest, DateStylesOnTheClock) {
  const DateCase cases[] = {
      {Date(1990, 1, 5, 5), 1, "01-05-90"},
      {Date(1990, 1, 5, 5), 2, "01-05-1990"},
      {Date(1990, 1, 5, 5), 3, " 5 Jan 1990"},
      {Date(1990, 1, 5, 5), 4, "Fri  5 Jan 1990"},
      {Date(1999, 12, 31, 5), 1, "12-31-99"},
      {Date(2000, 2, 29, 2), 1, "02-29-00"},
      {Date(2000, 2, 29, 2), 2, "02-29-2000"},
      {Date(2024, 10, 12, 6), 3, "12 Oct 2024"},
      {Date(2024, 10, 12, 6), 4, "Sat 12 Oct 2024"},
      {Date(2026, 12, 20, 0), 4, "Sun 20 Dec 2026"},
      {Date(2026, 12, 20, 0), 9, ""},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetClock(c.when);
    EXPECT_EQ(labelfile::DateStamp(c.style).str(), c.text);
  }
}

struct TimeCase {
  pc::DateTime when;
  int clock;
  bool withSeconds;
  const char* text;
};

// On the 12-hour clock hour 0 is 12 AM, hour 12 is 12 PM and 13 becomes a blank-filled 1. The
// clock values 0 and 1 give the same form as 24, with a zero-filled hour.
TEST_F(StampTest, TimeOnTheTwelveAndTwentyFourHourClocks) {
  const TimeCase cases[] = {
      {Time(0, 0, 0), 12, false, "12:00 AM"},
      {Time(0, 30, 0), 12, false, "12:30 AM"},
      {Time(9, 5, 0), 12, false, " 9:05 AM"},
      {Time(11, 59, 59), 12, false, "11:59 AM"},
      {Time(12, 0, 0), 12, false, "12:00 PM"},
      {Time(13, 5, 0), 12, false, " 1:05 PM"},
      {Time(23, 59, 7), 12, true, "11:59:07 PM"},
      {Time(7, 3, 9), 12, true, " 7:03:09 AM"},
      {Time(0, 5, 0), 24, false, "00:05"},
      {Time(9, 5, 0), 24, false, "09:05"},
      {Time(7, 3, 9), 24, true, "07:03:09"},
      {Time(23, 0, 0), 0, true, "23:00:00"},
      {Time(13, 5, 0), 1, false, "13:05"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetClock(c.when);
    EXPECT_EQ(labelfile::TimeStamp(c.clock, c.withSeconds).str(), c.text);
  }
}

TEST_F(StampTest, EveryCallReadsTheClockAnew) {
  SetClock(Time(23, 59, 59));
  EXPECT_EQ(labelfile::TimeStamp(24, true).str(), "23:59:59");
  EXPECT_EQ(labelfile::DateStamp(1).str(), "01-05-90");
  // No time is set here, so the next stamp must read 00:00:00; a stamp kept from the first call
  // would still say 23:59:59.
  pc::DateTime next = Date(1990, 1, 6, 6);
  SetClock(next);
  EXPECT_EQ(labelfile::TimeStamp(24, true).str(), "00:00:00");
  EXPECT_EQ(labelfile::DateStamp(4).str(), "Sat  6 Jan 1990");
}

// Months count from 1 and days from 0, hence the m - 1 in the lookup. A number outside the range
// gives an empty name.
TEST(StampNames, MonthAndDayNames) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(labelfile::MonthName(m).str(), months[m - 1]) << m;
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(labelfile::DayName(d).str(), days[d]) << d;
  EXPECT_EQ(labelfile::MonthName(0).str(), "");
  EXPECT_EQ(labelfile::MonthName(13).str(), "");
  EXPECT_EQ(labelfile::DayName(7).str(), "");
}

}  // namespace
