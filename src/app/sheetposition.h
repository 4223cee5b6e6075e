// The first free position of a label sheet, asked on the status row before a print run on a
// port that prints on sheets: a partly used sheet is the normal case.
#pragma once

namespace app {

// On a sheet port: "First free label on the sheet (1-N): " with the port's next free
// position filled in; Enter takes it, digits typed replace it, Backspace takes one back.
// A number that is no position beeps and asks again. False when Esc gives the run up. On
// any other port: true at once.
bool AskFirstFreePosition();

}  // namespace app
