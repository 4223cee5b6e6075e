/*
 * Defines the session's flags, false at first, and passes them to one pc::InitialState.
 */
#include "app/session_flags.h"

#include "pc/state.h"

namespace app {

bool rulerOn = false;
bool quitRequested = false;
bool quitConfirmed = false;

namespace {

pc::InitialState appState(rulerOn, quitRequested, quitConfirmed);

}  // namespace

}  // namespace app
