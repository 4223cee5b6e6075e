#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "pc/codepage.h"
#include "pc/fastscan.h"
#include "pc/state.h"

namespace pc {

namespace {

TextCharset textCharset = TextCharset::Auto;
InitialState cp437State(textCharset);

bool IsCombiningAccent(char32_t codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void SetTextCharset(TextCharset charset) { textCharset = charset; }
TextCharset GetTextCharset() { return textCharset; }

Utf8Decoder::Step Utf8Decoder::Feed(std::uint8_t byte) {
  if (needed_ == 0) {
    taken_ = 1;
    if (byte < 0x80) {
      codePoint_ = byte;
      return Step::Character;
    }
    // The lead byte tells the length and narrows the first continuation byte's range so that
    // overlong forms, surrogates and code points past 10FFFFh are malformed.
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      codePoint_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      codePoint_ = byte & 0x0F;
      low_ = byte == 0xE0 ? 0xA0 : 0x80;
      high_ = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      codePoint_ = byte & 0x07;
      low_ = byte == 0xF0 ? 0x90 : 0x80;
      high_ = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
      return Step::Malformed;
    }
    return Step::Pending;
  }
  bool fits = byte >= low_ && byte <= high_;
  low_ = 0x80;
  high_ = 0xBF;
  if (!fits) {
    needed_ = 0;
    return Step::MalformedBefore;
  }
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  ++taken_;
  return --needed_ == 0 ? Step::Character : Step::Pending;
}

void Utf8Scan::Feed(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    // Runs of ASCII at once: most label text is plain.
    if (!decoder_.Pending() && bytes[i] < 0x80) {
      i = static_cast<std::size_t>(fastscan::FirstHighByte(bytes + i, bytes + count) - bytes);
      continue;
    }
    switch (decoder_.Feed(bytes[i])) {
      case Utf8Decoder::Step::Pending:
        ++i;
        break;
      case Utf8Decoder::Step::Character:
        if (decoder_.Character() >= 0x80) multibyte_ = true;
        ++i;
        break;
      case Utf8Decoder::Step::Malformed:
        malformed_ = true;
        ++i;
        break;
      case Utf8Decoder::Step::MalformedBefore:
        malformed_ = true;
        break;
    }
  }
}

void Utf8Scan::Finish() {
  if (decoder_.Pending()) malformed_ = true;
  decoder_ = Utf8Decoder{};
}

namespace {

// The two outputs of decoding: a short string cuts at its size, a std::string grows.
bool Full(const String& out) { return out.full(); }
bool Full(const std::string&) { return false; }
void Push(String& out, std::uint8_t byte) { out.push_back(byte); }
void Push(std::string& out, std::uint8_t byte) { out.push_back(static_cast<char>(byte)); }
void SetAt(String& out, std::size_t at, std::uint8_t byte) { out[at] = byte; }
void SetAt(std::string& out, std::size_t at, std::uint8_t byte) { out[at] = static_cast<char>(byte); }

// Appends one decoded character; `letterAt` is where the last character stands in `out` when
// it was one ASCII letter, which a combining accent after it may turn into the accented one.
// Returns whether the character counts (a combining accent does not: it belongs to its letter).
template <typename Out>
bool AppendCharacter(Out& out, char32_t codePoint, std::size_t& letterAt) {
  if (IsCombiningAccent(codePoint)) {
    std::size_t at = std::exchange(letterAt, String::npos);
    if (at != String::npos) {
      auto letter = static_cast<std::uint8_t>(out[at]);
      if (std::uint8_t byte = ComposedByte(letter, codePoint)) SetAt(out, at, byte);
      return false;
    }
    if (!out.empty()) return false;
    // An accent with nothing before it still stands for something.
  }
  std::string_view text = IsCombiningAccent(codePoint) ? "?" : CharacterText(codePoint);
  letterAt = text.size() == 1 && IsAsciiLetter(static_cast<std::uint8_t>(text[0])) && !Full(out)
                 ? out.size()
                 : String::npos;
  out += text;
  return true;
}

// Decodes UTF-8 into `out`, at most `maxCharacters` characters; each byte of a malformed
// sequence is one "?".
template <typename Out>
void DecodeInto(Out& out, const std::uint8_t* text, std::size_t size, std::size_t maxCharacters) {
  Utf8Decoder decoder;
  std::size_t letterAt = String::npos;
  std::size_t characters = 0;
  auto malformed = [&](std::size_t bytes) {
    for (; bytes > 0 && characters < maxCharacters; --bytes, ++characters) AppendCharacter(out, U'?', letterAt);
  };
  std::size_t i = 0;
  while (i < size && !Full(out)) {
    if (!decoder.Pending() && text[i] < 0x80 && characters < maxCharacters) {
      letterAt = IsAsciiLetter(text[i]) ? out.size() : String::npos;
      Push(out, text[i++]);
      ++characters;
      continue;
    }
    Utf8Decoder::Step step = decoder.Feed(text[i]);
    if (step == Utf8Decoder::Step::MalformedBefore) {
      malformed(decoder.Taken());
      continue;  // the byte is fed again
    }
    ++i;
    if (step == Utf8Decoder::Step::Pending) continue;
    char32_t codePoint = step == Utf8Decoder::Step::Character ? decoder.Character() : U'?';
    // The accents of the last character still belong to it.
    if (characters == maxCharacters && !IsCombiningAccent(codePoint)) break;
    if (AppendCharacter(out, codePoint, letterAt)) ++characters;
  }
  if (decoder.Pending()) malformed(decoder.Taken());
}

}  // namespace

void AppendUtf8AsCodePage(String& out, const std::uint8_t* text, std::size_t size,
                       std::size_t maxCharacters) {
  DecodeInto(out, text, size, maxCharacters);
}

std::string Utf8ToCodePage(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  DecodeInto(out, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), utf8.size());
  return out;
}

bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& codePoint) {
  Utf8Decoder decoder;
  for (std::size_t i = at; i < bytes.size(); ++i) {
    Utf8Decoder::Step step = decoder.Feed(static_cast<std::uint8_t>(bytes[i]));
    if (step == Utf8Decoder::Step::Pending) continue;
    if (step != Utf8Decoder::Step::Character) return false;
    codePoint = decoder.Character();
    at = i + 1;
    return true;
  }
  return false;
}

bool IsUtf8Text(std::string_view bytes) {
  Utf8Scan scan;
  scan.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  scan.Finish();
  return !scan.Malformed() && scan.Multibyte();
}

std::string CodePageFromHostText(std::string_view text) {
  return IsUtf8Text(text) ? Utf8ToCodePage(text) : std::string(text);
}

}  // namespace pc
