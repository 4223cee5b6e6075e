// Date and time stamps, read from the clock anew at every call.
#pragma once

#include "pc/shortstring.h"

namespace labelfile {

pc::String DateStamp(int style);
pc::String TimeStamp(int clock, bool withSeconds);
pc::String MonthName(int m);
pc::String DayName(int d);

}  // namespace labelfile
