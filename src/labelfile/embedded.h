// Embedded commands inside label lines.
#pragma once

#include "pc/shortstring.h"

namespace labelfile {

void ExpandEmbeddedCommands(int position, const pc::String& line);

}  // namespace labelfile
