/*
 * Keeps overlapping text windows on a stack and puts back what each one covered. CreateWindow only
 * allocates and fills in a window; ShowWindow pushes it, saves the cells beneath and the console
 * state, and draws it. HideWindow takes no argument and undoes the topmost show, so windows close
 * in the reverse of the order they were shown. It returns the window, still allocated, to be shown
 * again or passed to DisposeWindow. CurrentWindow and windowStack change together: the first is
 * the window of the head node, or null when the stack is empty.
 */
#include "windows/windowstack.h"

#include <cstring>
#include <new>

#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/fastwrite.h"

namespace windows {

ScreenWindow* CurrentWindow = nullptr;
WindowNode* windowStack = nullptr;

namespace {

pc::InitialState windowStackState(CurrentWindow, windowStack);

using screen::consoleState;

// A heap copy of a title or footer: the length byte and the text.
bool CopyText(std::uint8_t*& copy, const pc::String& text) {
  // Null stands for an empty text as well as for a failed allocation; the return value tells them
  // apart.
  copy = nullptr;
  if (text.empty()) return true;
  void* block = nullptr;
  if (!TryAllocate(block, text.size() + 1)) return false;
  copy = static_cast<std::uint8_t*>(block);
  copy[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(copy + 1, text.data(), text.size());
  return true;
}

void FreeText(std::uint8_t*& copy) {
  // The block size is worked out from the length byte, so that byte must stay as CopyText wrote
  // it.
  if (copy != nullptr) pc::HeapFree(copy, static_cast<std::size_t>(copy[0]) + 1);
  copy = nullptr;
}

void FreeBuffer(std::uint8_t*& buffer, std::uint16_t size) {
  if (buffer != nullptr) pc::HeapFree(buffer, size);
  buffer = nullptr;
}

bool AllocateBuffer(std::uint8_t*& buffer, std::uint16_t size) {
  void* block = nullptr;
  bool ok = TryAllocate(block, size);
  buffer = static_cast<std::uint8_t*>(block);
  return ok;
}

// Stops at the first failure and leaves the later pointers null; the caller then releases what was
// obtained through DisposeWindow. bufferSize and keepContents must be set beforehand.
bool AllocateParts(ScreenWindow& w, const pc::String& title, const pc::String& footer) {
  if (!AllocateBuffer(w.underBuffer, w.bufferSize)) return false;
  if (w.keepContents && !AllocateBuffer(w.contentsBuffer, w.bufferSize)) return false;
  return CopyText(w.title, title) && CopyText(w.footer, footer);
}

void SetConsoleWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  consoleState.windowLeft = left;
  consoleState.windowTop = top;
  consoleState.windowRight = right;
  consoleState.windowBottom = bottom;
}

void UseInterior(const ScreenWindow& w) {
  // Window coordinates count from 1 and the console's from 0, hence the subtraction.
  SetConsoleWindow(static_cast<std::uint8_t>(w.left - 1), static_cast<std::uint8_t>(w.top - 1),
                   static_cast<std::uint8_t>(w.right - 1), static_cast<std::uint8_t>(w.bottom - 1));
}

// The console's window, cursor, text attribute and frame characters as they are now.
ScreenState CurrentState() {
  ScreenState s;
  s.windowLeft = consoleState.windowLeft;
  s.windowTop = consoleState.windowTop;
  s.windowRight = consoleState.windowRight;
  s.windowBottom = consoleState.windowBottom;
  s.cursorStartLine = screen::CursorStartLine();
  s.cursorEndLine = screen::CursorEndLine();
  s.cursorColumn = screen::AbsoluteColumn();
  s.cursorRow = screen::AbsoluteRow();
  s.textAttribute = consoleState.textAttribute;
  s.frameChars = screen::FrameChars;
  return s;
}

// Shows a window: its kept contents put back when it has been drawn before, else its frame
// drawn and its area cleared as it asks.
void DrawWindow(ScreenWindow& w) {
  // The contents buffer holds nothing until the first HideWindow, so drawn has to be checked too.
  // It covers the outer rectangle, so the frame comes back with it.
  if (w.keepContents && w.drawn) {
    screen::RestoreScreenRect(w.outerLeft, w.outerTop, w.outerRight, w.outerBottom, false,
                              w.contentsBuffer);
    return;
  }
  if (w.framed) {
    screen::DrawBox(w.outerLeft, w.outerTop, w.outerRight, w.outerBottom, w.frameAttribute,
                    w.titleAttribute, w.footerAttribute, WindowText(w.title), WindowText(w.footer));
  }
  if (w.clearOnShow) screen::ClrScr();
}

}  // namespace

// Only forgets the stack: nodes and windows still on it are not freed.
void InitWindowStack() {
  CurrentWindow = nullptr;
  windowStack = nullptr;
}

bool TryAllocate(void*& p, std::size_t size) {
  // The heap reports exhaustion with a null result instead of stopping the program.
  p = pc::HeapAllocate(size);
  return p != nullptr;
}

pc::String WindowText(const std::uint8_t* copy) {
  if (copy == nullptr) return pc::String();
  return pc::String(copy + 1, copy[0]);
}

bool CreateWindow(ScreenWindow*& w, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                  std::uint8_t bottom, bool framed, bool clearOnShow, bool keepContents,
                  std::uint8_t textAttr, std::uint8_t frameAttr, std::uint8_t titleAttr,
                  std::uint8_t footerAttr, const pc::String& title, const pc::String& footer) {
  void* block = nullptr;
  if (!TryAllocate(block, sizeof(ScreenWindow))) return false;
  // The value initialisation makes each pointer null, which DisposeWindow relies on when only some
  // parts could be allocated.
  ScreenWindow* win = new (block) ScreenWindow{};
  std::uint16_t width = static_cast<std::uint16_t>(right - left + 1);
  std::uint16_t height = static_cast<std::uint16_t>(bottom - top + 1);
  // Two bytes for each cell, character and attribute: a full 80 x 25 screen takes 4000. The outer
  // size is used, as the frame is saved too.
  win->bufferSize = static_cast<std::uint16_t>(width * 2 * height);
  win->keepContents = keepContents;
  if (!AllocateParts(*win, title, footer)) {
    DisposeWindow(win);
    return false;
  }
  win->textAttribute = screen::AdaptAttribute(textAttr);
  win->titleAttribute = screen::AdaptAttribute(titleAttr);
  win->footerAttribute = screen::AdaptAttribute(footerAttr);
  if (width <= 2 || height <= 2) framed = false;  // a frame needs 3 x 3 cells
  if (framed) {
    win->left = static_cast<std::uint8_t>(left + 1);
    win->top = static_cast<std::uint8_t>(top + 1);
    win->right = static_cast<std::uint8_t>(right - 1);
    win->bottom = static_cast<std::uint8_t>(bottom - 1);
    // The frame characters are taken at creation, so a later change of screen::FrameChars does not
    // alter this window.
    win->ownState.frameChars = screen::FrameChars;
    win->frameAttribute = screen::AdaptAttribute(frameAttr);
  } else {
    win->left = left;
    win->top = top;
    win->right = right;
    win->bottom = bottom;
    win->ownState.frameChars.fill(' ');
    win->frameAttribute = win->textAttribute;
  }
  win->outerLeft = left;
  win->outerTop = top;
  win->outerRight = right;
  win->outerBottom = bottom;
  // Reversed coordinates are refused here; w is assigned only on success, so a failed call leaves
  // the caller's pointer as it was.
  if (win->left > win->right || win->top > win->bottom) {
    DisposeWindow(win);
    return false;
  }
  win->framed = framed;
  win->clearOnShow = clearOnShow;
  win->shown = false;
  win->drawn = false;
  win->ownState.cursorStartLine = screen::CursorStartLine();
  win->ownState.cursorEndLine = screen::CursorEndLine();
  win->ownState.cursorColumn = win->left;
  win->ownState.cursorRow = win->top;
  w = win;
  return true;
}

bool ShowWindow(ScreenWindow* w) {
  // Showing a window twice would overwrite underBuffer and savedState with the window's own image
  // and settings, and the screen beneath would be lost.
  if (w == nullptr || w->shown) return false;
  void* block = nullptr;
  // The node is obtained before anything on the screen changes, so a failure here has nothing to
  // undo.
  if (!TryAllocate(block, sizeof(WindowNode))) return false;
  windowStack = new (block) WindowNode{w, windowStack};
  // State and cells are saved before the settings below replace them and DrawWindow paints over
  // the area.
  w->savedState = CurrentState();
  screen::SaveScreenRect(w->outerLeft, w->outerTop, w->outerRight, w->outerBottom, false,
                         w->underBuffer);
  consoleState.textAttribute = w->textAttribute;
  screen::FrameChars = w->ownState.frameChars;
  UseInterior(*w);
  DrawWindow(*w);
  // Set again after the drawing, so the interior is in force for the caller whatever the drawing
  // calls left.
  UseInterior(*w);
  screen::GotoAbsolute(w->ownState.cursorColumn, w->ownState.cursorRow);
  screen::SetCursorShape(w->ownState.cursorStartLine, w->ownState.cursorEndLine);
  CurrentWindow = w;
  w->shown = true;
  w->drawn = true;
  return true;
}

ScreenWindow* HideWindow() {
  ScreenWindow* w = CurrentWindow;
  if (w == nullptr) return nullptr;
  if (w->keepContents) {
    // Has to come before the cells beneath are restored, which overwrites the window's image.
    screen::SaveScreenRect(w->outerLeft, w->outerTop, w->outerRight, w->outerBottom, false,
                           w->contentsBuffer);
  }
  w->ownState.cursorStartLine = screen::CursorStartLine();
  w->ownState.cursorEndLine = screen::CursorEndLine();
  if (w->clearOnShow) {
    // The next show clears the area, so the cursor starts again at the top left; otherwise its
    // last position is kept.
    w->ownState.cursorColumn = w->left;
    w->ownState.cursorRow = w->top;
  } else {
    w->ownState.cursorColumn = screen::AbsoluteColumn();
    w->ownState.cursorRow = screen::AbsoluteRow();
  }
  screen::RestoreScreenRect(w->outerLeft, w->outerTop, w->outerRight, w->outerBottom, false,
                            w->underBuffer);
  const ScreenState& s = w->savedState;
  consoleState.textAttribute = s.textAttribute;
  screen::FrameChars = s.frameChars;
  SetConsoleWindow(s.windowLeft, s.windowTop, s.windowRight, s.windowBottom);
  screen::SetCursorShape(s.cursorStartLine, s.cursorEndLine);
  screen::GotoAbsolute(s.cursorColumn, s.cursorRow);
  w->shown = false;
  // A non-null CurrentWindow means the stack has a head, so no null check is needed. Only the node
  // is freed; the window passes to the caller.
  WindowNode* head = windowStack;
  windowStack = head->next;
  pc::HeapFree(head, sizeof(WindowNode));
  CurrentWindow = windowStack != nullptr ? windowStack->window : nullptr;
  return w;
}

// Call it only for a window that is not shown, or its stack node would point to freed memory. Null
// is accepted, so the result of HideWindow can be passed straight in.
void DisposeWindow(ScreenWindow* w) {
  if (w == nullptr) return;
  FreeText(w->footer);
  FreeText(w->title);
  FreeBuffer(w->contentsBuffer, w->bufferSize);
  FreeBuffer(w->underBuffer, w->bufferSize);
  // Freed last, because the buffer size and the text pointers are read from the window itself.
  pc::HeapFree(w, sizeof(ScreenWindow));
}

}  // namespace windows
