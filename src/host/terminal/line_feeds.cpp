#include "host/terminal/line_feeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pc/control_bytes.h"

namespace host {

namespace {

// Where the cursor is, 1-based; 0 where it is not known. A column one past the last is the
// terminal's pending wrap after a write into the last column.
struct Cursor {
  int row = 0;
  int column = 0;
  void Lose() { row = column = 0; }
};

// A control sequence ESC [ ...: its private marker, first two parameters (0 when left out),
// whether it has intermediate bytes, its final byte and length; final 0 when it is cut off.
struct Csi {
  char marker = 0;
  int first = 0;
  int second = 0;
  bool intermediates = false;
  bool alternateScreen = false;  // ?47, ?1047, ?1048 or ?1049: the cursor is saved or put back
  char final = 0;
  std::size_t length = 0;
};

// The control sequence that starts with ESC [ at `at`: its marker, numbers, final byte and
// length.
Csi ReadCsi(std::string_view text, std::size_t at) {
  Csi csi;
  std::size_t i = at + 2;
  if (i < text.size() && text[i] >= '<' && text[i] <= '?') csi.marker = text[i++];
  int index = 0;
  int value = 0;
  for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';'); ++i) {
    if (text[i] == ';') {
      if (index == 0) csi.first = value;
      if (csi.marker == '?' && (value == 47 || value == 1047 || value == 1048 || value == 1049)) csi.alternateScreen = true;
      ++index;
      value = 0;
    } else {
      value = std::min(value * 10 + (text[i] - '0'), 100000);
    }
  }
  if (index == 0) csi.first = value;
  if (index == 1) csi.second = value;
  if (csi.marker == '?' && (value == 47 || value == 1047 || value == 1048 || value == 1049)) csi.alternateScreen = true;
  for (; i < text.size() && text[i] >= ' ' && text[i] <= '/'; ++i) csi.intermediates = true;
  if (i < text.size() && text[i] >= '@' && text[i] <= '~') csi.final = text[i++];
  csi.length = i - at;
  return csi;
}

int CountOr1(int n) { return n == 0 ? 1 : n; }

// The line feeds (after a CR when `carriageReturn`) that take the cursor from `from` down to
// `row`, when they are shorter than `original`; empty otherwise.
std::string LineFeeds(const Cursor& from, int row, bool carriageReturn, std::size_t original, int rows,
                      int columns) {
  if (from.row == 0 || from.column == 0 || from.column > columns || row <= from.row || row > rows) return {};
  std::size_t count = static_cast<std::size_t>(row - from.row) + (carriageReturn ? 1 : 0);
  if (count >= original) return {};
  return std::string(carriageReturn ? "\r" : "") + std::string(static_cast<std::size_t>(row - from.row), '\n');
}

// A control sequence: what it does to the cursor, and the line feeds that replace it.
std::string TakeCsi(const Csi& csi, std::string_view text, Cursor& cursor, int rows, int columns) {
  std::string original(text.substr(0, csi.length));
  if (csi.final == 0) {
    cursor.Lose();
    return original;
  }
  if (csi.marker != 0 || csi.intermediates) {
    // Modes and the cursor's style leave it where it is; the other screen puts back another.
    bool keeps = (csi.marker == '?' && (csi.final == 'h' || csi.final == 'l') && !csi.alternateScreen) ||
                 (csi.marker == 0 && csi.final == 'q');
    if (!keeps) cursor.Lose();
    return original;
  }
  std::string replacement;
  switch (csi.final) {
    case 'H':
    case 'f': {
      int row = CountOr1(csi.first);
      int column = CountOr1(csi.second);
      if (column == cursor.column || column == 1)
        replacement = LineFeeds(cursor, row, column != cursor.column, csi.length, rows, columns);
      cursor = {std::min(row, rows), std::min(column, columns)};
      break;
    }
    case 'd':
      replacement = LineFeeds(cursor, CountOr1(csi.first), false, csi.length, rows, columns);
      cursor.row = std::min(CountOr1(csi.first), rows);
      break;
    case 'G':
    case '`':
      cursor.column = std::min(CountOr1(csi.first), columns);
      break;
    case 'A':
      if (cursor.row != 0) cursor.row = std::max(1, cursor.row - CountOr1(csi.first));
      break;
    case 'B':
      if (cursor.row != 0) cursor.row = std::min(rows, cursor.row + CountOr1(csi.first));
      break;
    case 'C':
      if (cursor.column != 0) cursor.column = std::min(columns, std::min(cursor.column, columns) + CountOr1(csi.first));
      break;
    case 'D':
      if (cursor.column != 0) cursor.column = std::max(1, std::min(cursor.column, columns) - CountOr1(csi.first));
      break;
    case 'b':  // the last character again, N times
      if (cursor.column != 0) cursor.column += CountOr1(csi.first);
      if (cursor.column > columns + 1) cursor.Lose();
      break;
    case 'm':
    case 'K':
    case 'J':
    case 'X':
    case '@':
    case 'P':
      break;  // attributes and erasing: the cursor stays
    default:
      cursor.Lose();
      break;
  }
  return replacement.empty() ? original : replacement;
}

// ESC and one more byte (or three, for a character set's designation).
std::size_t TakeEscape(std::string_view text, Cursor& cursor, int rows) {
  if (text.size() < 2) {
    cursor.Lose();
    return text.size();
  }
  switch (text[1]) {
    case '(':
    case ')':
    case '*':
    case '+':
      return std::min<std::size_t>(3, text.size());
    case '=':
    case '>':
      return 2;
    case 'M':
      if (cursor.row > 1) --cursor.row;
      else cursor.Lose();
      return 2;
    case 'D':
      if (cursor.row != 0 && cursor.row < rows) ++cursor.row;
      else cursor.Lose();
      return 2;
    default:
      cursor.Lose();
      return 2;
  }
}

// One byte that is not part of a sequence.
void TakeByte(unsigned char byte, Cursor& cursor, int rows, int columns) {
  if (byte >= 0x80 && byte < 0xC0) return;  // inside a UTF-8 character
  if (byte >= 0x20 && byte != 0x7F) {
    if (cursor.column == 0 || cursor.column > columns) cursor.Lose();  // a wrap
    else ++cursor.column;
    return;
  }
  switch (byte) {
    case '\r':
      cursor.column = 1;
      break;
    case '\n':
      if (cursor.row != 0 && cursor.row < rows) ++cursor.row;
      else cursor.Lose();
      break;
    case '\b':
      if (cursor.column > 1 && cursor.column <= columns) --cursor.column;
      else cursor.Lose();
      break;
    case '\t':
      cursor.column = 0;  // the next tab stop: not known here
      break;
    case '\a':
    case 0x0E:  // shifts to and from the line-drawing set
    case 0x0F:
    case 0x7F:
      break;
    default:
      cursor.Lose();
      break;
  }
}

}  // namespace

std::string MovesDownAsLineFeeds(std::string_view update, int rows, int columns) {
  std::string out;
  out.reserve(update.size());
  Cursor cursor;
  std::size_t i = 0;
  while (i < update.size()) {
    if (static_cast<std::uint8_t>(update[i]) == pc::control::kEsc && i + 1 < update.size() && update[i + 1] == '[') {
      Csi csi = ReadCsi(update, i);
      out += TakeCsi(csi, update.substr(i), cursor, rows, columns);
      i += csi.length;
    } else if (static_cast<std::uint8_t>(update[i]) == pc::control::kEsc) {
      std::size_t length = TakeEscape(update.substr(i), cursor, rows);
      out.append(update.substr(i, length));
      i += length;
    } else {
      TakeByte(static_cast<unsigned char>(update[i]), cursor, rows, columns);
      out += update[i++];
    }
  }
  return out;
}

}  // namespace host
