#include "app/state.h"

namespace app {

pc::ShortString<79> labelFileName;
bool rulerOn = false;
bool quitRequested = false;
bool quitConfirmed = false;

}  // namespace app

namespace labelfile {

pc::TextFile labelFile;

}  // namespace labelfile
