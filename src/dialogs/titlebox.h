// The title box in rows 1 to 3: the program's identity texts, kept scrambled in one record
// and descrambled field by field as they are written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/shortstring.h"

namespace dialogs {

constexpr std::size_t IdentityRecordSize = 273;
using IdentityRecordBytes = std::array<std::uint8_t, IdentityRecordSize>;

// Offsets of the record's fields: a plain length byte, then room for scrambled characters.
struct IdentityField {
  std::size_t offset;
  std::size_t capacity;
};
constexpr IdentityField TitleNameField{0, 8};          // top row, left
constexpr IdentityField TitleVersionField{9, 4};       // middle row, after "V"
constexpr IdentityField TitleHintField{14, 8};         // bottom row, left
constexpr IdentityField TitleFallbackField{23, 60};    // bottom row, right, when the next is empty
constexpr IdentityField TitleDescriptionField{84, 60}; // middle row, after the version
constexpr IdentityField TitleBlinkField{145, 60};      // bottom row, right, blinking
constexpr IdentityField TitleTopField{206, 60};        // top row, right

// The key of the record's scrambling: 12 characters.
inline constexpr char ScrambleKey[13] = "qZ7#mK2x!Lp9";
extern const IdentityRecordBytes IdentityRecord;  // the program's own identity, scrambled

// Character i (1-based) of the result is character i of text XOR key character (i mod L)+1.
pc::String Descramble(const pc::String& text, const pc::String& key);
// The field's characters as stored (still scrambled).
pc::String IdentityFieldText(const IdentityRecordBytes& record, IdentityField field);
// Writes the box's three rows of 78 characters at the cursor; leaves it at the start of row 4.
void DrawTitleBox(const IdentityRecordBytes& record);

}  // namespace dialogs
