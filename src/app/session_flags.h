// The flags of a working session that the key loop and the label view share: the ruler shown,
// and the quit asked for and confirmed.
#pragma once

namespace app {

extern bool rulerOn;
extern bool quitRequested;
extern bool quitConfirmed;

}  // namespace app
