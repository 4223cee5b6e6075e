// Leaving out a drawing that would change nothing on the screen.
//
// A drawing through the console into its window ends in a state that depends only on what
// it draws, the window's cells and the state of the console and the video BIOS before it.
// A DrawMemo holds one drawing that found its window's cells as it left them (the command
// bar drawn over itself). When the same text is drawn again from that same state into those
// same cells, it is left out: the screen would end the same, so only the console's state
// after it (window, text attribute, cursor) is set. Everything else is drawn in full.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace screen {

class DrawMemo {
 public:
  // Draws `text` with `draw`, or leaves it out as above. A text with a BEL, which the
  // console rings, is always drawn.
  template <typename Drawing>
  void Draw(std::string_view text, Drawing draw) {
    if (Replay(text)) return;
    Begin(text);
    draw();
    End();
  }

 private:
  // What a drawing reads and changes besides the window's cells.
  struct State {
    ConsoleState console;
    std::uint8_t savedAttribute = 0;
    std::array<std::uint8_t, 37> bios{};   // the video fields of the BIOS data area
    std::array<std::uint8_t, 6> crtc{};    // cursor shape, start address, cursor location
    bool operator==(const State&) const = default;
  };
  static State Current();
  static bool StateIs(const State& state);  // Current() == state
  static std::uint16_t CursorSlot(const State& state, std::uint8_t page);
  // The cells of the window of `window`, row after row.
  static void ReadCells(const ConsoleState& window, std::vector<std::uint8_t>& cells);
  static bool CellsAre(const ConsoleState& window, const std::vector<std::uint8_t>& cells);

  bool Replay(std::string_view text);
  void Begin(std::string_view text);
  void End();

  unsigned generation_ = 0;  // 0: nothing remembered
  bool movesCursor_ = false;  // the remembered drawing ends with the cursor elsewhere
  std::string text_;
  State before_, after_;
  std::vector<std::uint8_t> cells_;
  // The drawing under way.
  std::string drawingText_;
  State drawingBefore_;
  std::vector<std::uint8_t> drawingCells_;
};

// Forgets every remembered drawing: each one is next drawn in full.
void ForgetDrawings();
// How many drawings have been left out so far.
std::uint64_t LeftOutDrawings();

}  // namespace screen
