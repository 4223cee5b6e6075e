// The layout of a mailing list: the first label of an ordinary label file, read as any label
// is (its commands set the settings, its comment and stamps stay), whose lines hold
// placeholders: {Name} a column by the header's name (capitals and small letters alike), {3}
// the third column. Each record fills them in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "labelfile/commands.h"
#include "labelfile/csvrecords.h"
#include "labelfile/reader.h"

namespace labelfile {

struct LayoutPart {
  std::string text;        // the layout's own text, in the code page
  std::size_t column = 0;  // 1-based; 0: no placeholder, only text
  std::string name;        // the placeholder as written, for the message that it names no column
};

struct LayoutLine {
  std::vector<LayoutPart> parts;
  bool placeholders = false;
  pc::ShortString<MaxLineLength> asRead;  // the line as the layout has it
};

struct Layout {
  bool given = false;
  std::vector<LayoutLine> lines;
  pc::ShortString<MaxLineLength> comment;
  LabelSettings settings;
};

// Reads the first label of the label file `name` as the layout (through OpenLabelFile, so
// that its commands and a missing file report as any label file's do). The label in hand and
// the label file's name stay as they were.
void ReadLayout(const pc::String& name, Layout& layout);

// Gives every placeholder its column: by the header's names (in the code page), or by
// number when `names` is empty and `columns` is how many the file has. The first placeholder
// that names no column is returned (its text as written); empty when all do.
std::string ResolveLayout(Layout& layout, const std::vector<pc::String>& names, std::size_t columns);

// The label's lines as a record fills them in, up to the label height. A line of field text
// is marked as text, so that a "-" there is a dash and not an empty line.
struct LabelLinesMade {
  LabelBlock& block;
  std::size_t limit;
  std::uint8_t count = 0;
  bool Full() const { return count >= limit; }
  void Add(const pc::String& text, bool fieldText);
  void AddText(std::string_view field);  // a line of a field's text
};

// Adds the field's text as lines, one for each piece between its line breaks; empty pieces
// are left out.
void AddFieldLines(LabelLinesMade& made, std::string_view field);

// Adds the layout line filled from a record's fields, cut into lines at the fields' line
// breaks. It is left out when it has placeholders and all of them are empty for this record.
void AddLayoutLine(LabelLinesMade& made, const LayoutLine& line, const CsvRecord& record);

}  // namespace labelfile
