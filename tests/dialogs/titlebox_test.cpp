// The title box: the scrambling, the three rows of 78 characters for any field lengths, the
// blinking field, and the program's own record.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/titlebox.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"

namespace {

using dialogs::IdentityField;
using dialogs::IdentityRecordBytes;
using stikrtest::Screen;

const pc::String kKey(dialogs::ScrambleKey);

// Stores a text the way the record holds it: a length byte at the field's offset, then the
// scrambled characters. Descramble also does the scrambling, as applying it twice gives the text
// back. Nothing here limits the length, so a text longer than its field would run into the next
// one.
void Put(IdentityRecordBytes& record, IdentityField field, const std::string& text) {
  pc::String scrambled = dialogs::Descramble(pc::String(text), kKey);
  record[field.offset] = static_cast<std::uint8_t>(scrambled.size());
  for (std::size_t i = 0; i < scrambled.size(); ++i) record[field.offset + 1 + i] = scrambled[i];
}

// The plain texts of one record. The cases fill it by position, so the order of the members must
// stay as it is.
struct Texts {
  std::string name, version, hint, fallback, description, blinking, top;
};

IdentityRecordBytes Record(const Texts& t) {
  // Zeroed first, so the bytes behind a short text are 0 and not left to chance.
  IdentityRecordBytes r{};
  Put(r, dialogs::TitleNameField, t.name);
  Put(r, dialogs::TitleVersionField, t.version);
  Put(r, dialogs::TitleHintField, t.hint);
  Put(r, dialogs::TitleFallbackField, t.fallback);
  Put(r, dialogs::TitleDescriptionField, t.description);
  Put(r, dialogs::TitleBlinkField, t.blinking);
  Put(r, dialogs::TitleTopField, t.top);
  return r;
}

std::string Rep(std::size_t n, char c) { return std::string(n, c); }
const char H = '\xCD';

// The rows as the layout rules give them, built independently of the code under test.
std::string TopRow(const Texts& t) {
  // The fixed parts take 8 columns and the line fills up the other 70, which makes 78 for any
  // lengths. The longest name of 8 and top text of 60 still leave 2 line characters.
  return "\xC9\xCD " + t.name + " " + Rep(70 - t.name.size() - t.top.size(), H) + " " + t.top + " \xCD\xBB";
}
std::string MiddleRow(const Texts& t) {
  // Here the fixed parts take 10 columns, so version, description and filler share 68. The
  // longest, 4 and 60, leave 4 blanks before the right edge.
  return "\xBA  V" + t.version + "     " + t.description + Rep(68 - t.version.size() - t.description.size(), ' ') + "\xBA";
}
std::string BottomRow(const Texts& t) {
  // The blinking text takes the place of the fallback whenever it is not empty; the two are never
  // shown together.
  const std::string& x = t.blinking.empty() ? t.fallback : t.blinking;
  return "\xC8\xCD " + t.hint + " " + Rep(70 - t.hint.size() - x.size(), H) + " " + x + " \xCD\xBC";
}

class TitleBoxTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    screen::ConsoleStart();
    screen::InitScreenLayer();
    screen::ClrScr();
  }
};

struct BoxCase {
  const char* name;
  Texts texts;
};

class TitleBoxLayoutTest : public TitleBoxTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TitleBoxLayoutTest, ThreeRowsOf78Characters) {
  const Texts& t = GetParam().texts;
  dialogs::DrawTitleBox(Record(t));
  Screen s = Screen::Capture();
  // The two blanks added to the 78 columns check that the box writes nothing into columns 79 and
  // 80.
  EXPECT_EQ(s.Text(1, 1, 80), TopRow(t) + "  ");
  EXPECT_EQ(s.Text(1, 2, 80), MiddleRow(t) + "  ");
  EXPECT_EQ(s.Text(1, 3, 80), BottomRow(t) + "  ");
  // Drawing leaves the cursor at the start of the row below the box.
  EXPECT_EQ(s.cursorRow, 4);
  EXPECT_EQ(s.cursorColumn, 1);

  // Only the blinking field of the bottom row carries the blink bit.
  const std::string& x = t.blinking.empty() ? t.fallback : t.blinking;
  // The field ends in column 75, before the blank, line and corner in 76 to 78. "hint here" has 9
  // characters, so it starts at 78 - 3 - 9 + 1 = 67.
  int xStart = static_cast<int>(78 - 3 - x.size()) + 1;
  for (int col = 1; col <= 78; ++col) {
    bool inField = col >= xStart && col < xStart + static_cast<int>(x.size());
    bool blinks = (s.Attr(col, 3) & 0x80) != 0;
    // A fallback shown in the same place must not blink, so the position alone is not enough.
    EXPECT_EQ(blinks, inField && !t.blinking.empty()) << "column " << col;
    EXPECT_EQ(s.Attr(col, 1) & 0x80, 0) << "column " << col;
  }
}

const std::string k8 = "ABCDEFGH", k4 = "9.99", k60 = std::string(60, 'x');

// The longest and the empty texts are the two ends of the filler arithmetic; the other cases cover
// the choice between the blinking text and its fallback.
INSTANTIATE_TEST_SUITE_P(
    Fields, TitleBoxLayoutTest,
    ::testing::Values(BoxCase{"AllLongest", {k8, k4, k8, k60, k60, k60, k60}},
                      BoxCase{"AllEmpty", {"", "", "", "", "", "", ""}},
                      BoxCase{"EmptyBlinkFieldShowsTheFallbackPlain", {"N", "1", "D", "fallback", "B", "", "T"}},
                      BoxCase{"BlinkFieldReplacesTheFallback", {"N", "1", "D", "fallback", "B", "hint here", "T"}},
                      BoxCase{"Typical", {"Stikr", "1.0", "Hint", "a", "Prints labels", "F1 help", "Label printer"}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(DescrambleTest, EmptyTextIsEmpty) { EXPECT_TRUE(dialogs::Descramble(pc::String(), kKey).empty()); }

TEST(DescrambleTest, CharacterIUsesKeyCharacterIModLPlusOne) {
  // Zero bytes show the key characters used: the second to the twelfth, then the first.
  pc::String zeros;
  // Combining with 0 leaves the key character itself. Fourteen bytes go past the end of the
  // 12-character key, so the wrap is seen: bytes 1 to 11 use characters 2 to 12, byte 12 uses the
  // first, bytes 13 and 14 the second and third.
  zeros.append(14, 0);
  pc::String used = dialogs::Descramble(zeros, kKey);
  std::string key(dialogs::ScrambleKey);
  ASSERT_EQ(key.size(), 12u);
  EXPECT_EQ(used.str(), key.substr(1) + key.substr(0, 3));
}

TEST(DescrambleTest, AppliedTwiceGivesBackTheText) {
  // The long text is the most a length byte can count, and the zero in the middle of the last one
  // must not end it early.
  for (std::string text : {std::string("Stikr"), std::string(255, '\xFF'), std::string("a\0b", 3)}) {
    pc::String once = dialogs::Descramble(pc::String(text), kKey);
    EXPECT_EQ(once.size(), text.size());
    EXPECT_NE(once.str(), text);
    EXPECT_EQ(dialogs::Descramble(once, kKey).str(), text);
  }
}

TEST_F(TitleBoxTest, TheProgramsOwnRecordIsScrambledAndFitsTheBox) {
  static_assert(sizeof(dialogs::IdentityRecord) == 273);
  const IdentityRecordBytes& r = dialogs::IdentityRecord;
  std::string bytes(r.begin(), r.end());
  EXPECT_EQ(bytes.find("Stikr"), std::string::npos) << "no plain text in the record";
  pc::String name = dialogs::Descramble(dialogs::IdentityFieldText(r, dialogs::TitleNameField), kKey);
  EXPECT_EQ(name.str(), "Stikr");
  dialogs::DrawTitleBox(r);
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Text(1, 1, 9), "\xC9\xCD Stikr ");
  EXPECT_EQ(s.Text(1, 2, 7), "\xBA  V1.0");
  for (int row = 1; row <= 3; ++row) {
    // Column 78 holds the edge of the box and column 79 is blank, so the program's own texts
    // neither shorten a row nor push it wider.
    EXPECT_NE(s.Char(78, row), ' ') << row;
    EXPECT_EQ(s.Char(79, row), ' ') << row;
  }
}

TEST_F(TitleBoxTest, DamagedLengthByteCannotReachIntoTheNextField) {
  IdentityRecordBytes r = Record({"N", "1", "D", "A", "B", "", "T"});
  // The field's first byte is its length. The reader must limit the 200 to the 8 characters the
  // name field has room for.
  r[dialogs::TitleNameField.offset] = 200;
  EXPECT_EQ(dialogs::IdentityFieldText(r, dialogs::TitleNameField).size(), 8u);
}

}  // namespace
