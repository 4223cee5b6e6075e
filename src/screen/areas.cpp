#include "screen/areas.h"

#include "screen/console.h"

namespace screen {

const ScreenArea screenAreas[7] = {
    {1, 4, 80, 25},  // 1: everything under the title box
    {1, 6, 80, 6},   // 2: the comment row
    {1, 5, 80, 5},   // 3: the status header
    {1, 7, 80, 24},  // 4: the label area, help pages and report texts
    {1, 25, 80, 25}, // 5: the command row
    {1, 4, 80, 4},   // 6: the file row
    {1, 5, 80, 25},  // 7: the end-of-file notice and shutdown
};

void SelectArea(int n) {
  if (n < 1 || n > 7) return;
  const ScreenArea& area = screenAreas[n - 1];
  SetWindow(area.left, area.top, area.right, area.bottom);
}

void ClearArea(int n) {
  if (n < 1 || n > 7) return;
  SelectArea(n);
  ClrScr();
}

}  // namespace screen
