// The seven fixed screen areas, the command bar, the number entry and the fatal reports.
#pragma once

#include <cstdint>

#include "pc/shortstring.h"

namespace dialogs {

struct ScreenArea {
  std::uint8_t left, top, right, bottom;  // 1-based, inclusive
};
extern const ScreenArea screenAreas[7];  // areas 1..7 at indexes 0..6

void SelectArea(int n);
void ClearArea(int n);
void ShowCommandBar();
std::int16_t ReadNumber(const pc::String& prompt, const pc::String& illegalMessage, std::int16_t low,
                        std::int16_t high);
[[noreturn]] void ReportSelectionFailure(const pc::String& message);
[[noreturn]] void ReportFileNotFound(const pc::String& name);
// A label file's full path longer than the 79 characters a name may have: exit code 2, as
// for a file that is not found, but the report says why.
[[noreturn]] void ReportPathTooLong(const pc::String& name);
[[noreturn]] void ReportCommandError(int exitCode, const pc::String& message, const pc::String& commandLine);

}  // namespace dialogs
