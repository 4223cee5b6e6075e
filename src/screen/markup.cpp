/*
 * Writes text with backslash escapes for line ends and reverse video, prompts for a key with such
 * text, and sounds tones. WriteMarkup and ReverseVideoOn both store into the one savedAttribute,
 * so a second ReverseVideoOn without an Off between them loses the first attribute.
 */
#include "screen/markup.h"

#include "pc/state.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace screen {

std::uint8_t savedAttribute = 0x07;

namespace {

pc::InitialState markupState(savedAttribute);

constexpr std::uint8_t kEscape = '\\';

// A run of ordinary characters goes to the console in one write, so the cursor moves once.
struct Run {
  pc::String text;
  void Flush() {
    if (text.empty()) return;
    Write(text);
    text.clear();
  }
};

}  // namespace

void WriteMarkup(std::uint8_t column, std::uint8_t row, const pc::String& text) {
  savedAttribute = consoleState.textAttribute;
  if (column == 0) column = WhereX();
  if (row == 0) row = WhereY();
  GotoXY(column, row);
  bool highlighted = false;
  Run run;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Past the end this is 0, so a trailing backslash is written as an ordinary character.
    std::uint8_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if (text[i] == kEscape && next == '@') {
      run.Flush();
      WriteLn();
      ++i;
    } else if (text[i] == kEscape && next == '!') {
      run.Flush();
      highlighted = !highlighted;
      if (highlighted) {
        ReverseVideoOn();
      } else {
        ReverseVideoOff();
      }
      ++i;
    } else {
      run.text.push_back(text[i]);
    }
  }
  run.Flush();
  // Also ends a highlight the text left open; savedAttribute still holds the attribute from entry.
  consoleState.textAttribute = savedAttribute;
}

std::uint8_t PromptForKey(std::uint8_t column, std::uint8_t row, const pc::String& text) {
  // Resolved before drawing, because the erase below must return to where the prompt began.
  if (column == 0) column = WhereX();
  if (row == 0) row = WhereY();
  WriteMarkup(column, row, text);
  std::uint8_t key = ConsoleReadChar();
  // A 0 announces a key without a character and the scan code follows, so Up returns 48h, just as
  // 'H' does.
  if (key == 0) key = ConsoleReadChar();
  GotoXY(column, row);
  ClrEol();
  return key;
}

void ReverseVideoOn() {
  savedAttribute = consoleState.textAttribute;
  // Three bits of each colour are swapped, dropping intensity and blink: 1Eh becomes 61h.
  std::uint8_t foreground = consoleState.textAttribute & 7;
  std::uint8_t background = (consoleState.textAttribute >> 4) & 7;
  consoleState.textAttribute = static_cast<std::uint8_t>((foreground << 4) | background);
}

void ReverseVideoOff() { consoleState.textAttribute = savedAttribute; }

void ToggleBlink() { consoleState.textAttribute ^= 0x80; }

void PlayTone(std::uint16_t frequency, std::uint16_t duration) {
  Sound(frequency);
  Delay(duration);
  NoSound();
}

void ErrorBeep() {
  for (int i = 0; i < 4; ++i) {
    PlayTone(110, 5);
    Delay(10);
  }
  PlayTone(110, 5);
}

}  // namespace screen
