// Turns the bytes a terminal sends for its keys into PC key codes (scan code in the high
// byte, character in the low byte) as a US keyboard and its BIOS give them. Pure: the
// terminal host feeds it what it read and tells it when the Esc timeout has run out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

enum class DecodeStatus : std::uint8_t {
  Key,       // keyCode holds a key; `consumed` bytes belong to it
  Ignored,   // `consumed` bytes make no key (unknown sequence, unmappable character)
  NeedMore,  // the bytes begin a sequence that is not complete yet; nothing consumed
};

struct DecodedKey {
  DecodeStatus status = DecodeStatus::NeedMore;
  std::uint16_t keyCode = 0;
  std::size_t consumed = 0;
};

struct DecoderOptions {
  // The terminal's Backspace key sends 08h (terminfo kbs); otherwise 08h is Ctrl+H and
  // Backspace is 7Fh.
  bool backspaceIsCtrlH = false;
  // The terminal's Shift+Tab sends Esc Tab (terminfo kcbt, the Linux console); otherwise
  // Esc Tab is Alt+Tab.
  bool escTabIsBackTab = false;
  // The terminal speaks UTF-8. Otherwise every byte is one character of an 8-bit set, and
  // `upperHalf` holds the code points of the bytes 80h..FFh in it (0: no character).
  bool utf8 = true;
  std::array<char32_t, 128> upperHalf{};
};

// The options for a terminal from its description: what its Backspace key (terminfo kbs)
// and its Shift+Tab key (kcbt) send.
DecoderOptions OptionsForKeys(std::string_view backspace, std::string_view backTab);

// Decodes the first key at the start of `bytes`. `timedOut` says that no further byte came
// within the Esc timeout after the last one: only then is a lone Esc (or an Esc sequence
// cut short) taken as it stands. Empty input needs more.
DecodedKey DecodeKey(std::span<const std::uint8_t> bytes, bool timedOut,
                     const DecoderOptions& options = {});

// Decodes every key in `bytes`; `consumed` is the number of bytes used, the rest being an
// incomplete sequence to keep for later.
std::vector<std::uint16_t> DecodeKeys(std::string_view bytes, bool timedOut,
                                      std::size_t& consumed, const DecoderOptions& options = {});

// The key code a US keyboard gives for an ASCII byte typed on its own (control characters
// as Ctrl+key, 7Fh as Backspace).
std::uint16_t KeyForAscii(std::uint8_t c, const DecoderOptions& options = {});

}  // namespace host
