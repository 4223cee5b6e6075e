// Program-wide state shared between the subsystems.
#pragma once

#include "pc/dos.h"
#include "pc/shortstring.h"

namespace app {

extern pc::ShortString<79> labelFileName;  // the label file in use; a full path after start-up
extern bool rulerOn;
extern bool quitRequested;
extern bool quitConfirmed;

}  // namespace app

namespace labelfile {

extern pc::TextFile labelFile;  // the open label file

}  // namespace labelfile
