// Program-wide state shared between the subsystems.
#pragma once

namespace app {

extern bool rulerOn;
extern bool quitRequested;
extern bool quitConfirmed;

}  // namespace app
