// The label view screen.
#pragma once

namespace app {

void RedrawView();
void DrawStatusHeader();
void DrawLabelArea();
void EnterMargin();

}  // namespace app
