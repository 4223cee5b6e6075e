/*
 * Defines three program-wide flags, each false when the program starts.
 */
#include "app/state.h"

namespace app {

bool rulerOn = false;
bool quitRequested = false;
bool quitConfirmed = false;

}  // namespace app
