#include "labelfile/stamps.h"

#include <cstdint>
#include <cstddef>
#include <string_view>

#include "labelfile/text.h"
#include "pc/ascii.h"
#include "pc/dos.h"

namespace labelfile {

namespace {

// Decimal, right-aligned in two characters with a leading space below 10.
pc::String TwoWide(unsigned n) { return PadLeft(pc::Decimal(n), ' ', 2); }

}  // namespace

pc::String MonthName(int m) {
  if (m < 1 || m > 12) return pc::String();
  // Three characters a name: month 3 starts at offset 6 and gives Mar.
  return pc::String(std::string_view("JanFebMarAprMayJunJulAugSepOctNovDec").substr(3 * (m - 1), 3));
}

pc::String DayName(int d) {
  if (d < 0 || d > 6) return pc::String();
  return pc::String(std::string_view("SunMonTueWedThuFriSat").substr(3 * d, 3));
}

// Today's date in the given style, as a date stamp prints it.
pc::String DateStamp(int style) {
  std::uint16_t year = 0;
  std::uint8_t month = 0, day = 0, dayOfWeek = 0;
  pc::GetDate(year, month, day, dayOfWeek);
  pc::String longYear = pc::Decimal(year);
  pc::String shortYear = longYear.substr(2, 2);
  pc::String result;
  switch (style) {
    case 1:
    case 2:
      result = TwoWide(month) + "-" + TwoWide(day) + "-" + (style == 1 ? shortYear : longYear);
      // On 3 July 2024 style 1 goes from " 7- 3-24" to "07-03-24".
      ReplaceChar(result, ' ', '0', 1);
      break;
    case 3:
    case 4:
      result = TwoWide(day) + " " + MonthName(month) + " " + longYear;
      if (style == 4) result = DayName(dayOfWeek) + " " + result;
      break;
    default:
      break;
  }
  return result;
}

// The time now on a 12- or 24-hour clock, with or without seconds.
pc::String TimeStamp(int clock, bool withSeconds) {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::GetTime(hour, minute, second, hundredths);
  bool twelveHour = clock == 12;
  const char* suffix = hour < 12 ? "AM" : "PM";
  if (twelveHour) {
    // The suffix is already chosen from the 24-hour value, which this step destroys: 13 becomes 1,
    // and midnight's 0 becomes 12 below.
    if (hour > 12) hour = static_cast<std::uint8_t>(hour - 12);
    if (hour == 0) hour = 12;
  }
  // At five past nine this is " 9: 5", which ends as " 9:05 AM" or, on the 24-hour clock, "09:05".
  pc::String text = TwoWide(hour) + ":" + TwoWide(minute);
  if (withSeconds) text = text + ":" + TwoWide(second);
  // The 12-hour clock keeps the blank before a one-digit hour.
  ReplaceChar(text, ' ', '0', twelveHour ? 2 : 1);
  if (twelveHour) text = text + " " + std::string_view(suffix);
  return text;
}

}  // namespace labelfile
