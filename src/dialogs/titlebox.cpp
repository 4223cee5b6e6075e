#include "dialogs/titlebox.h"

#include <string_view>

#include "labelfile/text.h"
#include "screen/console.h"
#include "screen/markup.h"

namespace dialogs {

namespace {

constexpr std::size_t kKeyLength = 12;
constexpr const char* kKey = ScrambleKey;

// The plain texts exist only while the record is computed at compile time; the program
// carries the scrambled bytes.
constexpr void PutField(IdentityRecordBytes& record, IdentityField field, std::string_view text) {
  // A text longer than its field is cut, so it cannot run into the next field, which starts at
  // offset + capacity + 1.
  std::size_t length = text.size() < field.capacity ? text.size() : field.capacity;
  record[field.offset] = static_cast<std::uint8_t>(length);
  for (std::size_t j = 0; j < length; ++j) {
    // The key is entered at its second character: j = 0 takes index 1, j = 11 wraps to index 0.
    auto key = static_cast<std::uint8_t>(kKey[(j + 1) % kKeyLength]);
    record[field.offset + 1 + j] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[j]) ^ key);
  }
}

// The program's identity record, each field put in its place at compile time.
constexpr IdentityRecordBytes MakeIdentityRecord() {
  IdentityRecordBytes record{};
  PutField(record, TitleNameField, "Stikr");
  PutField(record, TitleVersionField, "1.0");
  PutField(record, TitleHintField, "Hint");
  PutField(record, TitleFallbackField, "F1 shows the keys and the label file commands");
  PutField(record, TitleDescriptionField, "Prints labels from a plain-text file on ESC/P printers");
  PutField(record, TitleBlinkField, "F1 help   Space next label   P print   Esc quit");
  PutField(record, TitleTopField, "Text-mode label printer");
  return record;
}

constexpr std::uint8_t kDoubleHorizontal = 205;
constexpr std::uint8_t kDoubleVertical = 186;

pc::String Field(const IdentityRecordBytes& record, IdentityField field) {
  return Descramble(IdentityFieldText(record, field), pc::String(kKey));
}

// The box's top edge with the program's name at the left and `top` at the right.
void TopRow(const pc::String& name, const pc::String& top) {
  pc::String row;
  row += std::uint8_t{201};
  row += kDoubleHorizontal;
  row += ' ';
  row += name;
  row += ' ';
  // Seven fixed characters and the name leave 71 - name.size() columns, 66 for "Stikr", to the
  // padded text.
  row += labelfile::PadLeft(" " + top, kDoubleHorizontal, 71 - name.size());
  row += ' ';
  row += kDoubleHorizontal;
  row += std::uint8_t{187};
  screen::WriteLn(row);
}

// The row between the edges: the version and the description.
void MiddleRow(const pc::String& version, const pc::String& description) {
  pc::String row;
  row += kDoubleVertical;
  row += "  V";
  row += version;
  row += "     ";
  row += description;
  pc::String edge;
  edge += kDoubleVertical;
  // Nine columns are fixed. The version and description hold at most 4 + 60 characters, so at
  // least 5 remain for the padding and the edge.
  row += labelfile::PadLeft(edge, ' ', 69 - version.size() - description.size());
  screen::WriteLn(row);
}

// The bottom edge with the hint at the left and `text` at the right, blinking when asked.
void BottomRow(const pc::String& hint, const pc::String& text, bool blinking) {
  pc::String row;
  row += std::uint8_t{200};
  row += kDoubleHorizontal;
  row += ' ';
  row += hint;
  row += ' ';
  // Eight columns are fixed. A hint of 4 and a text of 47 characters leave 70 - 4 - 47 = 19 lines
  // between them.
  row.append(70 - hint.size() - text.size(), kDoubleHorizontal);
  row += ' ';
  screen::Write(row);
  // The text is written apart from the row so that only it blinks; the second toggle ends the
  // blinking before the corner.
  if (blinking) screen::ToggleBlink();
  screen::Write(text);
  if (blinking) screen::ToggleBlink();
  pc::String end;
  end += ' ';
  end += kDoubleHorizontal;
  end += std::uint8_t{188};
  screen::WriteLn(end);
}

}  // namespace

// PutField wraps at kKeyLength but Descramble at the size of the key it gets, so the two lengths
// have to be equal.
static_assert(std::string_view(ScrambleKey).size() == kKeyLength);

constexpr IdentityRecordBytes kIdentityRecord = MakeIdentityRecord();
const IdentityRecordBytes IdentityRecord = kIdentityRecord;

pc::String Descramble(const pc::String& text, const pc::String& key) {
  pc::String result(text);
  // Without a key the text comes back unchanged, and the remainder below never divides by zero.
  if (key.empty()) return result;
  for (std::size_t j = 0; j < result.size(); ++j) {
    result[j] = static_cast<std::uint8_t>(result[j] ^ key[(j + 1) % key.size()]);
  }
  return result;
}

pc::String IdentityFieldText(const IdentityRecordBytes& record, IdentityField field) {
  std::size_t length = record[field.offset];
  if (length > field.capacity) length = field.capacity;  // a damaged record cannot overrun
  return pc::String(record.data() + field.offset + 1, length);
}

void DrawTitleBox(const IdentityRecordBytes& record) {
  pc::String name = Field(record, TitleNameField);
  pc::String version = Field(record, TitleVersionField);
  pc::String hint = Field(record, TitleHintField);
  pc::String fallback = Field(record, TitleFallbackField);
  pc::String description = Field(record, TitleDescriptionField);
  pc::String blinking = Field(record, TitleBlinkField);
  pc::String top = Field(record, TitleTopField);
  TopRow(name, top);
  MiddleRow(version, description);
  if (blinking.empty()) BottomRow(hint, fallback, false);
  else BottomRow(hint, blinking, true);
}

}  // namespace dialogs
