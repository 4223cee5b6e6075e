/*
 * Checks the decoder that turns terminal bytes into PC key codes, from single letters to sequences
 * that are cut short, unknown or overlong. Tables of byte strings pass through one helper that
 * also demands that no byte is left over, so a case fails on a wrong key and on a wrong length
 * alike. Where waiting matters, the tests call the decoder directly and look at how much it
 * consumed, since unconsumed bytes are what a caller must keep and offer again. The last part
 * takes its byte strings from the machine's terminfo entries instead of from literals, and there a
 * terminal must be set up before its capabilities can be looked up.
 */
#include "host/terminal/keydecode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// Last: its capability names are macros.
#define NCURSES_NOMACROS
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

using host::DecodeKey;
using host::DecodeKeys;
using host::DecodeStatus;

// One row of a table in which the whole byte string must decode to exactly one key.
struct Case {
  const char* name;
  std::string bytes;
  // Scan code in the high byte, character in the low byte: 0x1970 is scan code 19h with 70h, "p".
  // A low byte of 0 means the key gives no character, as with Alt+P, 0x1900.
  std::uint16_t keyCode;
};

// Decodes a complete input in one call. With timedOut false, a trailing incomplete sequence stays
// unconsumed and fails the check below, so callers that pass a lone Esc or a cut sequence must
// pass true.
std::vector<std::uint16_t> All(const std::string& bytes, bool timedOut = false,
                               host::DecoderOptions options = {}) {
  std::size_t consumed = 0;
  auto keys = DecodeKeys(bytes, timedOut, consumed, options);
  // A non-fatal check, so the keys are still returned and the caller's own comparison shows what
  // was decoded.
  EXPECT_EQ(consumed, bytes.size()) << "bytes left undecoded";
  return keys;
}

void ExpectSingleKeys(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> keys = All(c.bytes);
    // Guards the keys[0] below. A failure leaves this helper, so the later rows of the same table
    // are not run.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], c.keyCode) << std::hex << keys[0];
  }
}

TEST(KeyDecode, LettersCarryTheirScanCodeInEveryCase) {
  // p, P, Ctrl+P and Alt+P all have scan code 19h.
  ExpectSingleKeys({
      {"p", "p", 0x1970},
      {"P", "P", 0x1950},
      {"Ctrl+P", "\x10", 0x1910},
      {"Alt+P", "\x1bp", 0x1900},
      {"Alt+Shift+P", "\x1bP", 0x1900},
      {"a", "a", 0x1E61},
      {"Z", "Z", 0x2C5A},
      {"Ctrl+A", "\x01", 0x1E01},
      {"Ctrl+Z", "\x1a", 0x2C1A},
      {"h", "h", 0x2368},
      {"Ctrl+H", "\x08", 0x2308},
      {"m", "m", 0x326D},
      {"n", "n", 0x316E},
      {"r", "r", 0x1372},
      {"o", "o", 0x186F},
      {"y", "y", 0x1579},
      {"Alt+H", "\x1bh", 0x2300},
      {"Alt+Z", "\x1bz", 0x2C00},
  });
}

// Shift changes only the low byte: "1" is 0x0231 and "!" is 0x0221, both on scan code 02h. Alt
// with a digit has a scan code of its own instead, 78h for Alt+1. The literal "\x1b" "1" is split
// because a hex escape would otherwise take the digit into itself.
TEST(KeyDecode, DigitsAndPunctuationUseTheUsLayout) {
  ExpectSingleKeys({
      {"1", "1", 0x0231},       {"9", "9", 0x0A39},       {"0", "0", 0x0B30},
      {"!", "!", 0x0221},       {"@", "@", 0x0340},       {")", ")", 0x0B29},
      {"-", "-", 0x0C2D},       {"_", "_", 0x0C5F},       {"=", "=", 0x0D3D},
      {"+", "+", 0x0D2B},       {"[", "[", 0x1A5B},       {"}", "}", 0x1B7D},
      {";", ";", 0x273B},       {":", ":", 0x273A},       {"'", "'", 0x2827},
      {"\"", "\"", 0x2822},     {"`", "`", 0x2960},       {"~", "~", 0x297E},
      {"\\", "\\", 0x2B5C},     {"|", "|", 0x2B7C},       {",", ",", 0x332C},
      {"<", "<", 0x333C},       {".", ".", 0x342E},       {"?", "?", 0x353F},
      {"space", " ", 0x3920},   {"Alt+1", "\x1b" "1", 0x7800},
      {"Alt+0", "\x1b" "0", 0x8100}, {"Alt+=", "\x1b=", 0x8300},
      {"Alt+,", "\x1b,", 0x3300},
  });
}

// Enter and Ctrl+J stay apart, 0x1C0D and 0x240A, although both are line-ending characters.
// Ctrl+Space is the byte 0, which needs the counted string constructor, as a plain literal would
// end before it.
TEST(KeyDecode, EditingKeysAndControlCharacters) {
  ExpectSingleKeys({
      {"Enter", "\r", 0x1C0D},
      {"Ctrl+J", "\n", 0x240A},
      {"Tab", "\t", 0x0F09},
      {"Backspace (DEL)", "\x7f", 0x0E08},
      {"Ctrl+Space", std::string(1, '\0'), 0x0300},
      {"Ctrl+\\", "\x1c", 0x2B1C},
      {"Ctrl+]", "\x1d", 0x1B1D},
      {"Alt+Enter", "\x1b\r", 0x1C00},
      {"Alt+Backspace", "\x1b\x7f", 0x0E00},
      {"Alt+Tab", "\x1b\t", 0xA500},
      {"Shift+Tab", "\x1b[Z", 0x0F00},
  });
}

// The same byte is a different key on different terminals: 08h is Backspace where kbs says so, and
// Ctrl+H where kbs is 7Fh. Likewise Esc Tab is Shift+Tab only where kcbt is that string, otherwise
// Alt+Tab.
TEST(KeyDecode, TheTerminalsDescriptionSaysWhatBackspaceAndEscTabAre) {
  struct Described {
    const char* name;
    const char* backspace;  // terminfo kbs
    const char* backTab;    // terminfo kcbt
    std::string bytes;
    std::uint16_t keyCode;
  };
  const Described cases[] = {
      {"vt100 Backspace", "\b", "", "\x08", 0x0E08},
      {"vt100 Alt+Backspace", "\b", "", "\x1b\x08", 0x0E00},
      {"xterm Ctrl+H", "\x7f", "\x1b[Z", "\x08", 0x2308},
      {"xterm Backspace", "\x7f", "\x1b[Z", "\x7f", 0x0E08},
      {"linux Shift+Tab", "\x7f", "\x1b\t", "\x1b\t", 0x0F00},
      {"xterm Alt+Tab", "\x7f", "\x1b[Z", "\x1b\t", 0xA500},
  };
  for (const Described& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(All(c.bytes, false, host::OptionsForKeys(c.backspace, c.backTab)),
              std::vector<std::uint16_t>{c.keyCode});
  }
}

// Terminals send different bytes for one key, and the results must agree: ESC [ H, ESC O H, ESC [
// 1 ~ and ESC [ 7 ~ are all Home, 0x4700.
TEST(KeyDecode, CursorAndEditingSequencesOfTheCommonTerminals) {
  ExpectSingleKeys({
      {"xterm Up", "\x1b[A", 0x4800},       {"xterm Down", "\x1b[B", 0x5000},
      {"xterm Right", "\x1b[C", 0x4D00},    {"xterm Left", "\x1b[D", 0x4B00},
      {"app Up", "\x1bOA", 0x4800},         {"app Down", "\x1bOB", 0x5000},
      {"app Right", "\x1bOC", 0x4D00},      {"app Left", "\x1bOD", 0x4B00},
      {"xterm Home", "\x1b[H", 0x4700},     {"xterm End", "\x1b[F", 0x4F00},
      {"app Home", "\x1bOH", 0x4700},       {"app End", "\x1bOF", 0x4F00},
      {"vt220 Home", "\x1b[1~", 0x4700},    {"vt220 End", "\x1b[4~", 0x4F00},
      {"rxvt Home", "\x1b[7~", 0x4700},     {"rxvt End", "\x1b[8~", 0x4F00},
      {"Ins", "\x1b[2~", 0x5200},           {"Del", "\x1b[3~", 0x5300},
      {"PgUp", "\x1b[5~", 0x4900},          {"PgDn", "\x1b[6~", 0x5100},
      {"keypad 5", "\x1b[E", 0x4C00},
  });
}

// The numbers before the tilde have gaps, F5 being 15 but F6 17, and F10 21 but F11 23, so a key
// code can't be worked out by counting on from F1. The linux forms have a second "[" that must not
// be taken for the final byte, or the letter after it would come out as typed.
TEST(KeyDecode, FunctionKeysOfTheCommonTerminals) {
  ExpectSingleKeys({
      {"xterm F1", "\x1bOP", 0x3B00},     {"xterm F2", "\x1bOQ", 0x3C00},
      {"xterm F3", "\x1bOR", 0x3D00},     {"xterm F4", "\x1bOS", 0x3E00},
      {"vt220 F1", "\x1b[11~", 0x3B00},   {"vt220 F4", "\x1b[14~", 0x3E00},
      {"F5", "\x1b[15~", 0x3F00},         {"F6", "\x1b[17~", 0x4000},
      {"F7", "\x1b[18~", 0x4100},         {"F8", "\x1b[19~", 0x4200},
      {"F9", "\x1b[20~", 0x4300},         {"F10", "\x1b[21~", 0x4400},
      {"F11", "\x1b[23~", 0x8500},        {"F12", "\x1b[24~", 0x8600},
      {"linux F1", "\x1b[[A", 0x3B00},    {"linux F5", "\x1b[[E", 0x3F00},
  });
}

// The modifier parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4, so 2 is Shift, 3 is
// Alt and 5 is Ctrl. In ESC [ 27;5;112 ~ the 112 is "p" and the 5 is Ctrl, which gives 0x1910 as
// the plain control byte does. Shift with a cursor key gives the unshifted code, 0x4800 for Up.
TEST(KeyDecode, ModifiersInControlSequences) {
  ExpectSingleKeys({
      {"Shift+F1", "\x1b[1;2P", 0x5400},   {"Ctrl+F1", "\x1b[1;5P", 0x5E00},
      {"Alt+F1", "\x1b[1;3P", 0x6800},     {"Shift+F5", "\x1b[15;2~", 0x5800},
      {"Ctrl+F10", "\x1b[21;5~", 0x6700},  {"Alt+F12", "\x1b[24;3~", 0x8C00},
      {"Ctrl+Up", "\x1b[1;5A", 0x8D00},    {"Ctrl+Left", "\x1b[1;5D", 0x7300},
      {"Ctrl+Right", "\x1b[1;5C", 0x7400}, {"Alt+Down", "\x1b[1;3B", 0xA000},
      {"Shift+Up", "\x1b[1;2A", 0x4800},   {"Ctrl+Home", "\x1b[1;5H", 0x7700},
      {"Ctrl+End", "\x1b[1;5F", 0x7500},   {"Ctrl+PgUp", "\x1b[5;5~", 0x8400},
      {"Ctrl+PgDn", "\x1b[6;5~", 0x7600},  {"Ctrl+Del", "\x1b[3;5~", 0x9300},
      {"old xterm Shift+F1", "\x1bO2P", 0x5400},
      {"rxvt Ctrl+PgUp", "\x1b[5^", 0x8400},
      {"rxvt Shift+F5", "\x1b[15$", 0x5800},
      {"rxvt Ctrl+Up", "\x1bOa", 0x8D00},
      {"rxvt Shift+Up", "\x1b[a", 0x4800},
      {"modifyOtherKeys Ctrl+P", "\x1b[27;5;112~", 0x1910},
      {"CSI u Alt+p", "\x1b[112;3u", 0x1900},
  });
}

// For example ESC O w is 0x4737: scan code 47h, which is Home's, with 37h, the digit 7. The
// keypad's Enter gives the same code as the main one.
TEST(KeyDecode, KeypadInApplicationModeGivesDigitsWithKeypadScanCodes) {
  // With Num Lock on, the keypad keys give digits but keep the scan codes of Home, Up,
  // PgUp, Down, PgDn and the rest.
  ExpectSingleKeys({
      {"kp0", "\x1bOp", 0x5230}, {"kp1", "\x1bOq", 0x4F31}, {"kp2", "\x1bOr", 0x5032},
      {"kp3", "\x1bOs", 0x5133}, {"kp4", "\x1bOt", 0x4B34}, {"kp5", "\x1bOu", 0x4C35},
      {"kp6", "\x1bOv", 0x4D36}, {"kp7", "\x1bOw", 0x4737}, {"kp8", "\x1bOx", 0x4838},
      {"kp9", "\x1bOy", 0x4939}, {"kp.", "\x1bOn", 0x532E}, {"kp Enter", "\x1bOM", 0x1C0D},
      {"kp*", "\x1bOj", 0x372A}, {"kp+", "\x1bOk", 0x4E2B}, {"kp-", "\x1bOm", 0x4A2D},
      {"kp/", "\x1bOo", 0x352F},
  });
}

// These keys have scan code 0 and the code page's byte as the character: U+00E9 arrives as two
// bytes and becomes 0x0082.
TEST(KeyDecode, TypedCharactersOutsideAsciiBecomeCodePageBytes) {
  ExpectSingleKeys({
      {"e acute", "\xc3\xa9", 0x0082},
      {"pound", "\xc2\xa3", 0x009C},
      {"u umlaut", "\xc3\xbc", 0x0081},
      {"box corner", "\xe2\x94\x8c", 0x00DA},
  });
  // No glyph of the code page: nothing.
  EXPECT_TRUE(All("\xe2\x82\xac").empty());                 // euro sign
  // Four bytes that form one character must be dropped together, with no part of them left to
  // decode.
  EXPECT_TRUE(All("\xf0\x9f\x98\x80").empty());             // emoji
  // Only the bad byte is dropped; the "a" after it still counts. The literal is split so that the
  // hex escape does not swallow the "a".
  EXPECT_EQ(All("\xff" "a"), std::vector<std::uint16_t>{0x1E61});  // invalid lead byte
}

// One byte, two answers: without the timeout nothing is consumed, so the caller can offer the Esc
// again along with what follows it; with the timeout the same byte is the Esc key.
TEST(KeyDecode, LoneEscWaitsForTheTimeout) {
  const std::uint8_t esc[] = {0x1B};
  host::DecodedKey early = DecodeKey(esc, false);
  EXPECT_EQ(early.status, DecodeStatus::NeedMore);
  EXPECT_EQ(early.consumed, 0u);
  host::DecodedKey late = DecodeKey(esc, true);
  EXPECT_EQ(late.status, DecodeStatus::Key);
  EXPECT_EQ(late.keyCode, 0x011B);
  EXPECT_EQ(late.consumed, 1u);
}

// Each input is decoded twice, first as still arriving and then as timed out. A tail that could be
// an Alt key becomes one, while a cut sequence such as ESC [ 1;5 yields nothing, so its digits do
// not turn up as typed text.
TEST(KeyDecode, IncompleteSequencesWaitAndAreSettledByTheTimeout) {
  struct Partial {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> afterTimeout;
  };
  const std::vector<Partial> cases = {
      {"Esc [ alone is Alt+[", "\x1b[", {0x1A00}},
      {"Esc O alone is Alt+O", "\x1bO", {0x1800}},
      {"cut CSI", "\x1b[1;5", {}},
      {"cut linux F key", "\x1b[[", {}},
      {"cut SS3 with modifier", "\x1bO2", {}},
      {"cut UTF-8", "\xc3", {}},
      {"cut 3-byte UTF-8", "\xe2\x94", {}},
  };
  for (const Partial& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value no case can give, which shows that the decoder sets it to 0 itself when it
    // waits.
    std::size_t consumed = 99;
    EXPECT_TRUE(DecodeKeys(c.bytes, false, consumed).empty());
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(All(c.bytes, true), c.afterTimeout);
  }
}

TEST(KeyDecode, EscFollowedByAnotherKeyIsNotHeldBack) {
  // Two Esc presses typed ahead are two Esc keys, and an Esc before a sequence stays Esc.
  EXPECT_EQ(All("\x1b\x1b", true), (std::vector<std::uint16_t>{0x011B, 0x011B}));
  // No timeout is needed here: the byte after the first Esc is already there and settles it.
  EXPECT_EQ(All("\x1b\x1b[A"), (std::vector<std::uint16_t>{0x011B, 0x4800}));
  // Esc before a UTF-8 character: Esc, then the character.
  EXPECT_EQ(All("\x1b\xc3\xa9"), (std::vector<std::uint16_t>{0x011B, 0x0082}));
  // Only the trailing Esc waits.
  std::size_t consumed = 0;
  EXPECT_EQ(DecodeKeys("ab\x1b", false, consumed), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
  // The two letters are used up and the Esc at index 2 is left for the next call.
  EXPECT_EQ(consumed, 2u);
}

// Mixes plain bytes with sequences of different lengths, so a sequence taken one byte too long or
// too short would spoil the keys after it.
TEST(KeyDecode, RunsOfKeysAreDecodedInOrder) {
  EXPECT_EQ(All("p\x1b[B\x1bOP\r\x1b[6~y"),
            (std::vector<std::uint16_t>{0x1970, 0x5000, 0x3B00, 0x1C0D, 0x5100, 0x1579}));
}

TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  // Nothing of an unknown or reply sequence may turn into typed keys.
  struct Unknown {
    const char* name;
    std::string bytes;
  };
  const std::vector<Unknown> cases = {
      {"unknown tilde number", "\x1b[99~"},
      {"private reply", "\x1b[?1;2c"},
      {"SGR mouse", "\x1b[<0;10;5M"},
      {"intermediate byte", "\x1b[1 q"},
      {"focus in", "\x1b[I"},
      {"unknown SS3", "\x1bOz"},
      {"linux bad", "\x1b[[Z"},
  };
  for (const Unknown& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(All(c.bytes + "").empty());
    // The "x" marks where the sequence ended. Taken too short, its remains would appear as extra
    // keys; taken too long, the "x" would be missing.
    EXPECT_EQ(All(c.bytes + "x"), std::vector<std::uint16_t>{0x2D78});
  }
  // A control byte inside a sequence ends it; the byte itself is decoded afresh.
  EXPECT_EQ(All("\x1b[1\r"), std::vector<std::uint16_t>{0x1C0D});
  // A terminal's long reply is swallowed whole, however long it waits for its last byte.
  std::string reply = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;" + std::string(150, '1') + "c";
  std::size_t consumed = 99;
  // The reply is 186 bytes with its final "c", so the 185 offered here are still below the 256 at
  // which a sequence is given up.
  EXPECT_TRUE(DecodeKeys(reply.substr(0, reply.size() - 1), false, consumed).empty());
  EXPECT_EQ(consumed, 0u) << "a reply cut short waits for the rest";
  EXPECT_TRUE(All(reply).empty());
}

TEST(KeyDecode, AnOverlongSequenceDoesNotHoldInputBackForEver) {
  // Without a final byte in its first 256 bytes, a sequence is garbage: those bytes are
  // dropped at once, and what follows is taken as typed (here the 4 digits left over).
  std::string overlong = "\x1b[" + std::string(254, ';') + "1234";
  EXPECT_EQ(All(overlong), (std::vector<std::uint16_t>{0x0231, 0x0332, 0x0433, 0x0534}));
  std::string ss3 = "\x1bO" + std::string(254, '2') + "x";
  // ESC O and 254 digits make up the 256 bytes that are dropped. The "x" is byte 257 and so a key
  // of its own, not the end of the sequence.
  EXPECT_EQ(All(ss3), (std::vector<std::uint16_t>{0x2D78}));
}

TEST(KeyDecode, EveryPrintableAsciiCharacterHasAScanCode) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    std::uint16_t key = host::KeyForAscii(static_cast<std::uint8_t>(c));
    EXPECT_EQ(key & 0xFF, c);
    // A scan code of 0 is what characters typed from outside ASCII have, so no ASCII character may
    // come out with it.
    EXPECT_NE(key >> 8, 0) << "character " << c;
  }
  for (int c = 1; c <= 26; ++c) {
    if (c == 8 || c == 9 || c == 10 || c == 13) continue;  // Ctrl+H/I/J/M have own keys
    std::uint16_t ctrl = host::KeyForAscii(static_cast<std::uint8_t>(c));
    // A control character keeps its letter's scan code and replaces the low byte: for 1, "a" is
    // 0x1E61, masked to 0x1E00, and with the 1 put in 0x1E01.
    EXPECT_EQ(ctrl, (host::KeyForAscii(static_cast<std::uint8_t>('a' + c - 1)) & 0xFF00) | c);
  }
}

}  // namespace

namespace {

// ESC [ G must agree with xterm's ESC [ E, which gives 0x4C00 too.
TEST(KeyDecode, LinuxConsoleKeypadFiveIsTheCentreKey) {
  ExpectSingleKeys({
      {"linux kb2", "\x1b[G", 0x4C00},
      {"linux Ctrl+kb2", "\x1b[1;5G", 0x8F00},
  });
}

// Byte, character and code page byte are separate steps here: E9h is looked up as U+00E9, which
// the code page has at 82h. A character that the code page lacks gives no key but is still
// consumed.
TEST(KeyDecode, WithoutUtf8EachByteIsACharacterOfTheLocalesSet) {
  host::DecoderOptions latin1;
  latin1.utf8 = false;
  // The table starts at byte 80h, so E9h sits at index 69h. In Latin-1 each byte is its own code
  // point, hence the plain cast.
  for (int b = 0x80; b < 0x100; ++b) latin1.upperHalf[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(b);
  struct Typed {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> keys;
  };
  const std::vector<Typed> cases = {
      {"e acute", "\xe9", {0x0082}},
      {"u umlaut then a", "\xfc" "a", {0x0081, 0x1E61}},
      {"pound", "\xa3", {0x009C}},
      {"a byte that would lead UTF-8 waits for nothing", "\xc4", {0x008E}},
      {"two bytes are two characters, not one", "\xc4\xe9", {0x008E, 0x0082}},
      {"no such glyph (A tilde)", "\xc3", {}},
      {"no such glyph (cedilla sign)", "\xb8" "b", {0x3062}},
      {"Esc before a character", "\x1b\xe9", {0x011B, 0x0082}},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t consumed = 99;
    // Decoded without the timeout on purpose: C4h would begin a two-byte character in UTF-8, but
    // here it must be used up at once.
    EXPECT_EQ(DecodeKeys(c.bytes, false, consumed, latin1), c.keys);
    EXPECT_EQ(consumed, c.bytes.size());
  }
  host::DecoderOptions ascii;
  ascii.utf8 = false;  // the C locale: no character above 7Fh
  // The upper half is left unfilled, so even C3h A9h, a valid UTF-8 pair, gives nothing.
  EXPECT_TRUE(All("\xe9\xc3\xa9", false, ascii).empty());
}

}  // namespace

// ---- The keys as each terminal's own description gives them.
namespace {

// A terminfo capability name and the key code that its string must decode to on every terminal
// type tried.
struct Described {
  const char* capability;
  std::uint16_t keyCode;
};

// The keys of the program's screens and what the PC gives for them.
const Described kDescribedKeys[] = {
    {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},
    {"kf5", 0x3F00},   {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},
    {"kf9", 0x4300},   {"kf10", 0x4400},  {"kf11", 0x8500},  {"kf12", 0x8600},
    {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
    {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},
    {"kich1", 0x5200}, {"kdch1", 0x5300}, {"kcbt", 0x0F00},  {"kent", 0x1C0D},
    {"kbs", 0x0E08},
};

// The terminal types a user may have, as the machine describes them.
const char* const kTerminalTypes[] = {
    "xterm-256color", "xterm", "xterm-r6", "xterm-vt220", "tmux-256color", "screen-256color",
    "screen", "linux", "vt100", "vt220", "rxvt", "rxvt-unicode", "Eterm",
};

// Looks the name up in the terminal that setupterm last made current, so that call must come
// first. tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
// string capability; both become an empty string. The result is a copy, which outlives the
// terminal's own data.
std::string CapabilityOf(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// On a VT100 the keypad's keys double as F5 to F10 (ESC O t, ESC O l and so on); in
// application mode they are the keypad's keys, as the program wants them.
bool IsKeypadKey(const std::string& bytes) {
  // Keeps to the letters "l" to "y", so ESC O P for F1 and ESC O M for Enter are still tested.
  return bytes.size() == 3 && bytes[0] == '\x1b' && bytes[1] == 'O' && bytes[2] >= 'l' &&
         bytes[2] <= 'y';
}

// Runs every described key through the decoder with the options made from that same terminal's kbs
// and kcbt, since those two decide what 08h and Esc Tab mean.
TEST(KeyDecode, EveryKeyAsTheTerminalsOwnDescriptionSendsIt) {
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  int tested = 0;
  for (const char* type : kTerminalTypes) {
    int status = 0;
    // Passing a status pointer makes setupterm return an error for an unknown type; with a null
    // pointer it would print a message and end the test program.
    if (setupterm(type, devNull, &status) != OK) {
      std::printf("  (no terminfo entry for %s here)\n", type);
      continue;
    }
    ++tested;
    host::DecoderOptions options = host::OptionsForKeys(CapabilityOf("kbs"), CapabilityOf("kcbt"));
    for (const Described& key : kDescribedKeys) {
      std::string bytes = CapabilityOf(key.capability);
      // Skips keys the terminal does not describe, and those whose bytes mean a keypad key here:
      // ESC O t is decoded as keypad 4, 0x4B34, not as the F5 a VT100 entry may list.
      if (bytes.empty() || IsKeypadKey(bytes)) continue;
      SCOPED_TRACE(std::string(type) + " " + key.capability);
      std::vector<std::uint16_t> keys = All(bytes, false, options);
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0], key.keyCode) << std::hex << keys[0];
    }
    // Frees the terminal that this pass set up; the next setupterm makes a new one.
    del_curterm(cur_term);
  }
  close(devNull);
  // Without this the test would pass on a machine with no terminfo entries, having checked
  // nothing.
  EXPECT_GT(tested, 0) << "no terminal type described on this machine";
}

}  // namespace
