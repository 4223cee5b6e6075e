#include "host/terminal/cp437.h"


namespace host {

namespace {

// The ASCII stand-ins of the glyphs of 00h..1Fh and of 7Fh..FFh.
constexpr char kLowStandIns[] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kHighStandIns[] =
    "^"
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h
    "+++++++++++#####"   // D0h
    "aBGpSsutFOOd8fen"   // E0h
    "=+><||/~o..vn2# ";  // F0h
static_assert(sizeof kLowStandIns == 0x20 + 1 && sizeof kHighStandIns == 0x81 + 1);

}  // namespace

char Cp437AsciiStandIn(std::uint8_t byte) {
  if (byte < 0x20) return kLowStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighStandIns[byte - 0x7F];
}


}  // namespace host
