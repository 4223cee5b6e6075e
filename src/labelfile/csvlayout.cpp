/*
 * Turns the first label of a layout file into text and placeholder parts, binds the placeholders
 * to columns, and builds label lines from records. ReadLayout must come first, then ResolveLayout
 * once the header or the column count is known, and only then AddLayoutLine for the records: until
 * it is resolved, a placeholder has column 0 and would fill in nothing. Lines made from a record
 * go through LabelLinesMade, which writes straight into the caller's label block and drops what no
 * longer fits.
 */
#include "labelfile/csvlayout.h"

#include <cstring>

#include "labelfile/csvencoding.h"
#include "labelfile/text.h"

namespace labelfile {

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Where the field's first line break stands, or its size.
std::size_t LineBreakIn(std::string_view field) {
  if (field.empty()) return 0;  // a column the record does not reach has no bytes at all
  const void* lf = std::memchr(field.data(), '\n', field.size());
  std::size_t limit = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - field.data()) : field.size();
  // The CR is sought only before the LF, so the earlier of the two wins: in "ab\r\ncd" the LF is
  // at 3, the CR at 2, and 2 is returned.
  const void* cr = std::memchr(field.data(), '\r', limit);
  return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - field.data()) : limit;
}

// Splits the layout line into its text and its placeholders ({...} with something inside).
LayoutLine PartsOf(const pc::ShortString<MaxLineLength>& line) {
  LayoutLine result;
  result.asRead = line;
  std::string_view rest = line.view();
  std::string text;
  for (;;) {
    std::size_t open = rest.find('{');
    std::size_t close = open == std::string_view::npos ? open : rest.find('}', open + 1);
    if (close == std::string_view::npos || close == open + 1) {
      // An empty "{}" stays as text and the search goes on behind it: "A{}{Name}b" gives the part
      // "A{}" with the placeholder "{Name}", then a part "b" without one.
      if (close == open + 1) {
        text.append(rest.substr(0, close + 1));
        rest.remove_prefix(close + 1);
        continue;
      }
      text.append(rest);
      break;
    }
    text.append(rest.substr(0, open));
    result.parts.push_back(LayoutPart{text, 0, std::string(rest.substr(open, close - open + 1))});
    text.clear();
    result.placeholders = true;
    rest.remove_prefix(close + 1);
  }
  if (!text.empty()) result.parts.push_back(LayoutPart{text, 0, ""});
  return result;
}

// The column a placeholder names: 1-based, 0 for none.
std::size_t ColumnOf(std::string_view placeholder, const std::vector<pc::String>& names, std::size_t columns) {
  std::string_view inner = placeholder.substr(1, placeholder.size() - 2);
  // At most six digits count as a number, which keeps stoul in range; a longer run of digits is
  // looked up as a header name.
  bool digits = !inner.empty() && inner.size() <= 6 && inner.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    std::size_t n = std::stoul(std::string(inner));
    return n >= 1 && n <= columns ? n : 0;
  }
  pc::String wanted = UpperCase(pc::String(inner));
  // With duplicate header names, the first column wins.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (UpperCase(names[i]) == wanted) return i + 1;
  }
  return 0;
}

// The field of a 1-based column; a record shorter than the header has it empty.
std::string_view FieldOf(const CsvRecord& record, std::size_t column) {
  return column <= record.size() ? record.Field(column - 1) : std::string_view();
}

void AppendText(pc::String& out, std::string_view bytes) {
  AppendFieldText(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), MaxLineLength);
}

}  // namespace

void ReadLayout(const pc::String& name, Layout& layout) {
  // OpenLabelFile and ReadNextLabel work on the shared label block and file name, so both are
  // saved here and put back at the end.
  LabelBlock inHand = labelBlock;
  pc::ShortString<79> listName = labelFileName;
  labelFileName = name;
  LabelReadHook hook = SetLabelReadHook(nullptr);
  OpenLabelFile(name);
  ReadNextLabel();
  SetLabelReadHook(hook);
  CloseLabelFile();
  layout.given = true;
  layout.lines.clear();
  layout.comment.clear();
  // A layout without a label gives records no line of its own.
  if (labelNumber != 0) {
    for (std::size_t i = 0; i < labelBlock.lineCount; ++i) layout.lines.push_back(PartsOf(labelBlock.lines[i]));
    layout.comment = labelBlock.comment;
  }
  // The settings are copied even when there was no label; labelSettings itself is not put back.
  layout.settings = labelSettings;
  labelBlock = inHand;
  labelFileName = listName;
}

std::string ResolveLayout(Layout& layout, const std::vector<pc::String>& names, std::size_t columns) {
  for (LayoutLine& line : layout.lines) {
    for (LayoutPart& part : line.parts) {
      if (part.name.empty()) continue;
      part.column = ColumnOf(part.name, names, names.empty() ? columns : names.size());
      // Stops at once, so placeholders after this one are not resolved.
      if (part.column == 0) return part.name;
    }
  }
  return {};
}

void LabelLinesMade::Add(const pc::String& text, bool fieldText) {
  if (Full()) return;
  block.lines[count] = text;
  // Bit 0 stands for the first line. Bits are only ever set here, so the block must come with
  // textLines cleared.
  if (fieldText) block.textLines |= static_cast<std::uint16_t>(1u << count);
  ++count;
}

void LabelLinesMade::AddText(std::string_view field) {
  if (Full()) return;
  auto& line = block.lines[count];
  line.clear();
  AppendFieldText(line, reinterpret_cast<const std::uint8_t*>(field.data()), field.size(), MaxLineLength);
  block.textLines |= static_cast<std::uint16_t>(1u << count);
  ++count;
}

void AddFieldLines(LabelLinesMade& made, std::string_view field) {
  while (!field.empty() && !made.Full()) {
    std::size_t end = LineBreakIn(field);
    if (end > 0) made.AddText(field.substr(0, end));
    field.remove_prefix(end);
    while (!field.empty() && IsLineBreak(field.front())) field.remove_prefix(1);
  }
}

void AddLayoutLine(LabelLinesMade& made, const LayoutLine& line, const CsvRecord& record) {
  if (!line.placeholders) {
    made.Add(line.asRead, false);
    return;
  }
  bool anyText = false;
  for (const LayoutPart& part : line.parts) anyText |= part.column != 0 && !FieldOf(record, part.column).empty();
  if (!anyText) return;
  pc::String text;
  for (const LayoutPart& part : line.parts) {
    text += std::string_view(part.text);
    std::string_view field = part.column != 0 ? FieldOf(record, part.column) : std::string_view();
    // A line break in the field ends this label line; the field's next piece begins the next.
    for (;;) {
      std::size_t end = LineBreakIn(field);
      AppendText(text, field.substr(0, end));
      if (end == field.size()) break;
      // A CR LF counts as one break. With "x{1}y" and the field "a\r\nb", the lines made are "xa"
      // and "by".
      if (end + 1 < field.size() && field[end] == '\r' && field[end + 1] == '\n') ++end;
      field.remove_prefix(end + 1);
      if (!text.empty()) made.Add(text, true);
      text.clear();
    }
  }
  if (!text.empty()) made.Add(text, true);
}

}  // namespace labelfile
