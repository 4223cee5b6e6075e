// The window stack: framed rectangular windows over the text screen that close without
// trace. Windows live on the heap; the stack (a linked list, head on top) refers to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/shortstring.h"
#include "screen/boxes.h"

namespace windows {

// What is in force around a window: saved before it is shown, put back when it is hidden.
struct ScreenState {
  std::uint8_t windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;  // 0-based
  std::uint8_t cursorStartLine = 0, cursorEndLine = 0;
  std::uint8_t cursorColumn = 1, cursorRow = 1;  // absolute, 1-based
  std::uint8_t textAttribute = 0;
  screen::FrameSet frameChars{};
};

struct ScreenWindow {
  std::uint8_t left, top, right, bottom;  // interior, 1-based screen coordinates
  std::uint8_t outerLeft, outerTop, outerRight, outerBottom;
  std::uint8_t frameAttribute;
  std::uint8_t textAttribute;
  std::uint8_t titleAttribute;
  std::uint8_t footerAttribute;
  bool framed;
  bool clearOnShow;
  bool keepContents;
  bool shown;
  bool drawn;
  std::uint8_t* underBuffer;
  std::uint8_t* contentsBuffer;
  std::uint16_t bufferSize;
  std::uint8_t* title;   // length byte, then the text; none when empty
  std::uint8_t* footer;
  ScreenState ownState;
  ScreenState savedState;
};

struct WindowNode {
  ScreenWindow* window;
  WindowNode* next;
};

extern ScreenWindow* CurrentWindow;  // the window on top, or none
extern WindowNode* windowStack;      // head of the stack

void InitWindowStack();
// Size bytes from the heap; false and none when the heap cannot hold them.
bool TryAllocate(void*& p, std::size_t size);
// A window of the heap over the cells left..right, top..bottom: its text, frame, title and
// footer attributes, the title and footer on the frame, whether it clears its area when shown
// and keeps its contents when hidden. False, with none made, when the heap cannot hold it.
bool CreateWindow(ScreenWindow*& w, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                  std::uint8_t bottom, bool framed, bool clearOnShow, bool keepContents,
                  std::uint8_t textAttr, std::uint8_t frameAttr, std::uint8_t titleAttr,
                  std::uint8_t footerAttr, const pc::String& title, const pc::String& footer);
bool ShowWindow(ScreenWindow* w);
ScreenWindow* HideWindow();
void DisposeWindow(ScreenWindow* w);

// The title or footer copy of a window as a string (empty when none).
pc::String WindowText(const std::uint8_t* copy);

}  // namespace windows
