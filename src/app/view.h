// The label view screen.
#pragma once

namespace app {

void RedrawView();
void DrawStatusHeader();
void DrawLabelArea();
void EnterMargin();
// Has the label file reader redraw the view after each label it reads.
void ShowEachLabelRead();

}  // namespace app
