#include "host/terminal/keydecode.h"

#include <algorithm>
#include <array>

#include "pc/codepage.h"
#include "pc/control_bytes.h"

namespace host {

namespace {

constexpr std::uint16_t kEscKey = 0x011B;
// A sequence that runs on longer than this without its final byte is garbage: its first
// kMaxSequence bytes are dropped, whatever follows is decoded afresh. Only the first
// kMaxSequence bytes decide, so the keys do not depend on how the reads split the input.
// Long enough for any key and for a terminal's longest replies.
constexpr std::size_t kMaxSequence = 256;

// US layout: the scan code of the key that types each printable ASCII character.
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

std::uint16_t Code(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

std::uint8_t LetterScan(std::uint8_t letter) { return kPrintableScan[(letter | 0x20) - 0x20]; }

bool IsLetter(std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// ---- Keys with names, and what the modifiers make of them.
enum class Named : std::uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Center,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, ShiftTab, None
};

struct Variants {
  std::uint16_t plain, shift, ctrl, alt;
};

// The named keys' codes: plain, with Shift, with Ctrl and with Alt.
constexpr std::array<Variants, 24> kNamed = {{
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x4900, 0x4900, 0x8400, 0x9900},  // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // Ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // Del
    {0x4C00, 0x4C00, 0x8F00, 0x4C00},  // keypad 5 without Num Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x0F00, 0x0F00, 0x9400, 0xA500},  // Shift+Tab
}};

// Modifier bits as xterm counts them in its parameter (value - 1).
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

std::uint16_t NamedKey(Named key, unsigned modifiers) {
  const Variants& v = kNamed[static_cast<std::size_t>(key)];
  if (modifiers & (kAlt | kMeta)) return v.alt;
  if (modifiers & kCtrl) return v.ctrl;
  if (modifiers & kShift) return v.shift;
  return v.plain;
}

// The key of a "CSI n ~" sequence, by its number.
Named NamedFromTilde(unsigned number) {
  switch (number) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Ins;
    case 3: return Named::Del;
    case 4: case 8: return Named::End;
    case 5: return Named::PgUp;
    case 6: return Named::PgDn;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<Named>(static_cast<unsigned>(Named::F1) + number - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<Named>(static_cast<unsigned>(Named::F6) + number - 17);
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return Named::None;
  }
}

// Final bytes shared by CSI and SS3 forms: cursor keys, Home/End, F1..F4.
Named NamedFromLetter(std::uint8_t final) {
  switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'E': return Named::Center;
    case 'G': return Named::Center;  // the Linux console's keypad 5
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    default: return Named::None;
  }
}

DecodedKey Make(std::uint16_t keyCode, std::size_t consumed) {
  return {DecodeStatus::Key, keyCode, consumed};
}
DecodedKey Ignore(std::size_t consumed) { return {DecodeStatus::Ignored, 0, consumed}; }
DecodedKey NeedMore() { return {DecodeStatus::NeedMore, 0, 0}; }

DecodedKey MakeNamed(Named key, unsigned modifiers, std::size_t consumed) {
  if (key == Named::None) return Ignore(consumed);
  return Make(NamedKey(key, modifiers), consumed);
}

// ---- Alt combinations (Esc followed by the key).
std::uint16_t AltForAscii(std::uint8_t c, const DecoderOptions& options) {
  if (c == 0x0D) return 0x1C00;
  if (c == 0x09) return options.escTabIsBackTab ? 0x0F00 : 0xA500;
  if (c == 0x7F || (c == 0x08 && options.backspaceIsCtrlH)) return 0x0E00;
  if (c >= 0x01 && c <= 0x1A) return Code(LetterScan(static_cast<std::uint8_t>(c + 0x40)), 0);
  if (c == ' ') return 0x3920;
  if (c < 0x20 || c > 0x7E) return 0;
  std::uint8_t scan = kPrintableScan[c - 0x20];
  if (scan >= 0x02 && scan <= 0x0D) return Code(static_cast<std::uint8_t>(scan + 0x76), 0);
  return Code(scan, 0);
}

// ---- Parameters of a control sequence.
struct Params {
  std::array<unsigned, 4> values{};
  std::size_t count = 0;
  bool privateMarker = false;
  unsigned At(std::size_t i, unsigned fallback) const {
    return i < count && values[i] != 0 ? values[i] : fallback;
  }
};

// The numbers of a control sequence's parameters, its private marker noted and the
// sub-parameters after ":" left out.
Params ParseParams(std::span<const std::uint8_t> text) {
  Params p;
  bool inSubParameter = false;
  for (std::uint8_t c : text) {
    if (c >= '<' && c <= '?') {
      p.privateMarker = true;
    } else if (c == ';') {
      inSubParameter = false;
      if (p.count < p.values.size()) ++p.count;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (c >= '0' && c <= '9' && !inSubParameter && p.count < p.values.size()) {
      unsigned& v = p.values[p.count];
      if (v < 100000) v = v * 10 + (c - '0');
    }
  }
  if (!text.empty() && p.count < p.values.size()) ++p.count;
  return p;
}

unsigned Modifiers(const Params& p, std::size_t index) { return p.At(index, 1) - 1; }

// A character reported with its modifiers (xterm's modifyOtherKeys "CSI 27;m;c~" and the
// "CSI c;m u" form).
DecodedKey CharacterWithModifiers(unsigned character, unsigned modifiers, std::size_t consumed,
                                  const DecoderOptions& options) {
  if (character > 0x7F) return Ignore(consumed);
  auto c = static_cast<std::uint8_t>(character);
  if ((modifiers & kCtrl) && IsLetter(c)) c = static_cast<std::uint8_t>((c | 0x20) - 0x60);
  if (modifiers & (kAlt | kMeta)) {
    std::uint16_t alt = AltForAscii(c, options);
    return alt ? Make(alt, consumed) : Ignore(consumed);
  }
  return Make(KeyForAscii(c, options), consumed);
}

// The key a complete CSI sequence stands for, by its final byte and parameters.
DecodedKey CsiKey(const Params& p, std::uint8_t final, std::size_t consumed,
                  const DecoderOptions& options) {
  if (p.privateMarker) return Ignore(consumed);
  switch (final) {
    case '~':
      if (p.At(0, 0) == 27) return CharacterWithModifiers(p.At(2, 0), Modifiers(p, 1), consumed, options);
      return MakeNamed(NamedFromTilde(p.At(0, 0)), Modifiers(p, 1), consumed);
    case '^': return MakeNamed(NamedFromTilde(p.At(0, 0)), kCtrl, consumed);           // rxvt
    case '$': return MakeNamed(NamedFromTilde(p.At(0, 0)), kShift, consumed);          // rxvt
    case '@': return MakeNamed(NamedFromTilde(p.At(0, 0)), kCtrl | kShift, consumed);  // rxvt
    case 'u': return CharacterWithModifiers(p.At(0, 0), Modifiers(p, 1), consumed, options);
    case 'Z': return MakeNamed(Named::ShiftTab, Modifiers(p, 1), consumed);
    case 'a': return MakeNamed(Named::Up, kShift, consumed);  // rxvt shifted arrows
    case 'b': return MakeNamed(Named::Down, kShift, consumed);
    case 'c': return MakeNamed(Named::Right, kShift, consumed);
    case 'd': return MakeNamed(Named::Left, kShift, consumed);
    default: return MakeNamed(NamedFromLetter(final), Modifiers(p, 1), consumed);
  }
}

// Esc [ ... : parameters, intermediates, one final byte. rxvt ends some with '$'.
DecodedKey DecodeCsi(std::span<const std::uint8_t> b, bool timedOut, const DecoderOptions& options) {
  if (b.size() == 2) return timedOut ? Make(AltForAscii('[', options), 2) : NeedMore();
  if (b[2] == '[') {  // Linux console F1..F5: Esc [ [ A..E
    if (b.size() == 3) return timedOut ? Ignore(3) : NeedMore();
    if (b[3] >= 'A' && b[3] <= 'E')
      return MakeNamed(static_cast<Named>(static_cast<unsigned>(Named::F1) + b[3] - 'A'), 0, 4);
    return Ignore(4);
  }
  std::size_t end = std::min(b.size(), kMaxSequence);
  std::size_t i = 2;
  while (i < end && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  std::size_t paramEnd = i;
  while (i < end && b[i] >= 0x20 && b[i] <= 0x2F && b[i] != '$') ++i;
  if (i == kMaxSequence) return Ignore(kMaxSequence);
  if (i == b.size()) return timedOut ? Ignore(b.size()) : NeedMore();
  std::uint8_t final = b[i];
  if (final != '$' && (final < 0x40 || final > 0x7E)) return Ignore(i);  // broken off
  if (paramEnd != i) return Ignore(i + 1);  // intermediates: not a key
  return CsiKey(ParseParams(b.subspan(2, paramEnd - 2)), final, i + 1, options);
}

// The keypad in application mode (Esc O p..y and friends).
DecodedKey KeypadKey(std::uint8_t final, std::size_t consumed) {
  static constexpr std::array<std::uint8_t, 10> kDigitScan = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                              0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (final >= 'p' && final <= 'y') {
    unsigned digit = final - 'p';
    return Make(Code(kDigitScan[digit], static_cast<std::uint8_t>('0' + digit)), consumed);
  }
  switch (final) {
    case 'M': return Make(0x1C0D, consumed);  // Enter
    case 'j': return Make(0x372A, consumed);  // *
    case 'k': return Make(0x4E2B, consumed);  // +
    case 'l': return Make(0x4E2B, consumed);  // the VT keypad's comma sits where + is
    case 'm': return Make(0x4A2D, consumed);  // -
    case 'n': return Make(0x532E, consumed);  // .
    case 'o': return Make(0x352F, consumed);  // /
    case 'X': return Make(0x0D3D, consumed);  // =
    default: return Ignore(consumed);
  }
}

// Esc O [modifier digits] final.
DecodedKey DecodeSs3(std::span<const std::uint8_t> b, bool timedOut, const DecoderOptions& options) {
  if (b.size() == 2) return timedOut ? Make(AltForAscii('O', options), 2) : NeedMore();
  std::size_t end = std::min(b.size(), kMaxSequence);
  std::size_t i = 2;
  while (i < end && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i == kMaxSequence) return Ignore(kMaxSequence);
  if (i == b.size()) return timedOut ? Ignore(b.size()) : NeedMore();
  std::uint8_t final = b[i];
  if (final < 0x40 || final > 0x7E) return Ignore(i);
  Params p = ParseParams(b.subspan(2, i - 2));
  unsigned modifiers = p.count ? p.values[p.count - 1] : 0;
  modifiers = modifiers ? modifiers - 1 : 0;
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl+arrows
    static constexpr std::array<Named, 4> kArrows = {Named::Up, Named::Down, Named::Right, Named::Left};
    return MakeNamed(kArrows[final - 'a'], kCtrl, i + 1);
  }
  Named named = NamedFromLetter(final);
  if (named != Named::None) return MakeNamed(named, modifiers, i + 1);
  return KeypadKey(final, i + 1);
}

// Bytes that begin with Esc: a CSI or SS3 sequence, Alt with a key, or Esc alone once the
// wait for more has timed out.
DecodedKey DecodeEscape(std::span<const std::uint8_t> b, bool timedOut, const DecoderOptions& options) {
  if (b.size() == 1) return timedOut ? Make(kEscKey, 1) : NeedMore();
  std::uint8_t next = b[1];
  if (next == '[') return DecodeCsi(b, timedOut, options);
  if (next == 'O') return DecodeSs3(b, timedOut, options);
  if (next == pc::control::kEsc || next >= 0x80) return Make(kEscKey, 1);
  std::uint16_t alt = AltForAscii(next, options);
  if (alt == 0) return Make(kEscKey, 1);
  return Make(alt, 2);
}

// A UTF-8 character typed on its own: its code page 437 byte, without a scan code.
DecodedKey DecodeUtf8(std::span<const std::uint8_t> b, bool timedOut) {
  std::uint8_t lead = b[0];
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4) return Ignore(1);
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == b.size()) return timedOut ? Ignore(i) : NeedMore();
    if ((b[i] & 0xC0) != 0x80) return Ignore(i);
    cp = cp << 6 | (b[i] & 0x3F);
  }
  std::uint8_t byte = 0;
  if (!pc::UpperHalfByte(cp, byte)) return Ignore(length);
  return Make(byte, length);
}

// A character of an 8-bit set typed on its own: its code page 437 byte, without a scan code.
DecodedKey DecodeEightBit(std::uint8_t byte, const DecoderOptions& options) {
  char32_t cp = options.upperHalf[byte - 0x80];
  std::uint8_t pcByte = 0;
  if (cp == 0 || !pc::UpperHalfByte(cp, pcByte)) return Ignore(1);
  return Make(pcByte, 1);
}

}  // namespace

std::uint16_t KeyForAscii(std::uint8_t c, const DecoderOptions& options) {
  if (c >= 0x20 && c <= 0x7E) return Code(kPrintableScan[c - 0x20], c);
  switch (c) {
    case 0x00: return 0x0300;  // Ctrl+2 (Ctrl+Space, Ctrl+@)
    case 0x08: return options.backspaceIsCtrlH ? 0x0E08 : 0x2308;
    case 0x09: return 0x0F09;
    case 0x0A: return 0x240A;
    case 0x0D: return 0x1C0D;
    case 0x1B: return kEscKey;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return 0x0E08;
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) return Code(LetterScan(static_cast<std::uint8_t>(c + 0x40)), c);
  return 0;
}

DecoderOptions OptionsForKeys(std::string_view backspace, std::string_view backTab) {
  DecoderOptions options;
  options.backspaceIsCtrlH = backspace == "\b";
  options.escTabIsBackTab = backTab == "\x1b\t";
  return options;
}

DecodedKey DecodeKey(std::span<const std::uint8_t> bytes, bool timedOut,
                     const DecoderOptions& options) {
  if (bytes.empty()) return NeedMore();
  std::uint8_t first = bytes[0];
  if (first == pc::control::kEsc) return DecodeEscape(bytes, timedOut, options);
  if (first >= 0x80) return options.utf8 ? DecodeUtf8(bytes, timedOut) : DecodeEightBit(first, options);
  return Make(KeyForAscii(first, options), 1);
}

std::vector<std::uint16_t> DecodeKeys(std::string_view bytes, bool timedOut,
                                      std::size_t& consumed, const DecoderOptions& options) {
  std::vector<std::uint16_t> keys;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  consumed = 0;
  while (consumed < bytes.size()) {
    DecodedKey d = DecodeKey({data + consumed, bytes.size() - consumed}, timedOut, options);
    if (d.status == DecodeStatus::NeedMore) break;
    if (d.status == DecodeStatus::Key) keys.push_back(d.keyCode);
    consumed += d.consumed;
  }
  return keys;
}

}  // namespace host
