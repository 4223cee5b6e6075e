// The printer model: every code the print run sends, where the characters land and in
// which mode, how the carriage moves, and what becomes of bytes it does not know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "labelfile/commands.h"
#include "preview/escp.h"

namespace {

using preview::GlyphRun;
using preview::Interpret;
using preview::PageModel;
using preview::Style;

const std::string kEsc = "\x1B";
// ESC @ puts the printer back to its starting modes and margin; the tests below rely on it to part
// one line's modes from the next.
const std::string kReset = kEsc + "@";

// ESC l and one byte for the column count. The byte is built from its number, so a margin of 0 is
// a real zero byte in the stream, where a C string would end; 255 is the largest count the byte
// holds.
std::string Margin(int columns) { return kEsc + "l" + std::string(1, static_cast<char>(columns)); }

// The bytes the print run sends for one text line.
std::string PrintedLine(int margin, const std::string& codes, const std::string& text) {
  // The order matters: the margin is counted in the pitch in force when it arrives. Sent right
  // after the reset it is counted in pica, 7.2 points a column, whatever pitch the codes after it
  // choose.
  return kReset + Margin(margin) + codes + text + "\r\n";
}

// Takes the codes from the program's own table, so a changed code there is tested here without an
// edit. The whole range is copied, zero bytes included.
std::string CodesOf(char letter) {
  for (const labelfile::PrinterAttribute& a : labelfile::PrinterAttributeTable) {
    if (a.letter == letter) return std::string(a.codes.begin(), a.codes.end());
  }
  // ADD_FAILURE and not FAIL, which returns without a value and so cannot stand in a function that
  // returns a string. The test fails, but runs on with no codes.
  ADD_FAILURE() << "no attribute " << letter;
  return "";
}

// Each letter of the attribute table, sent as the print run sends it: the pitch the table
// names for it and the modes its setup names.
struct AttributeCase {
  char letter;
  Style style;
};
// GoogleTest finds this by the argument's type and names the case by its letter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << std::string(1, c.letter); }

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, CodesOfTheTableGiveItsPitchAndModes) {
  const AttributeCase& c = GetParam();
  const labelfile::PrinterAttribute* entry = nullptr;
  for (const auto& a : labelfile::PrinterAttributeTable) {
    if (a.letter == c.letter) entry = &a;
  }
  // ASSERT, not EXPECT: entry is dereferenced below.
  ASSERT_NE(entry, nullptr);
  PageModel model = Interpret(PrintedLine(0, CodesOf(c.letter), "Abc"));
  ASSERT_EQ(model.runs.size(), 1u);
  const GlyphRun& run = model.runs[0];
  EXPECT_EQ(run.style, c.style);
  EXPECT_DOUBLE_EQ(preview::CharactersPerInch(run.style), std::strtod(entry->cpi, nullptr))
      << "the pitch the help screen gives for " << c.letter;
  // The advance is in points, 72 to the inch: 10 characters per inch give 7.2, elite's 12 give 6.
  EXPECT_DOUBLE_EQ(run.advance, 72.0 / std::strtod(entry->cpi, nullptr));
  EXPECT_EQ(run.text, "Abc");
  EXPECT_TRUE(model.marks.empty());
}

// The values go into Style by position. All its members here are bools, so a change of their order
// in Style would still compile and silently swap the modes.
Style Make(bool elite, bool compressed, bool expanded, bool emphasised, bool italic = false,
           bool underlined = false, bool nlq = false) {
  return Style{elite, compressed, expanded, emphasised, italic, underlined, nlq};
}

// The expected modes are written out by hand, not taken from the table, so a wrong code there
// shows. The letter becomes the end of the test's name, which must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AttributeTest,
    ::testing::Values(AttributeCase{'H', Make(false, false, true, true)},
                      AttributeCase{'W', Make(false, true, true, false)},
                      AttributeCase{'D', Make(false, false, false, false)},
                      AttributeCase{'N', Make(false, false, false, false, false, false, true)},
                      AttributeCase{'B', Make(false, false, false, true)},
                      AttributeCase{'E', Make(true, false, false, false)},
                      AttributeCase{'C', Make(false, true, false, false)},
                      AttributeCase{'S', Make(true, true, false, false)},
                      AttributeCase{'I', Make(false, false, false, true, true)},
                      AttributeCase{'U', Make(false, false, false, true, false, true)}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(1, info.param.letter); });

// Expanded halves 10, 12 and 20, but compressed pica goes from 17.125 to 8.5 and not to 8.5625, so
// halving alone does not give every pitch. The values are exact in binary, which allows the
// comparison as doubles.
TEST(PrinterPitch, EveryCombinationOfPitchAndExpanded) {
  struct Case {
    bool elite, compressed, expanded;
    double cpi;
  };
  for (const Case& c : {Case{false, false, false, 10}, Case{true, false, false, 12},
                        Case{false, true, false, 17.125}, Case{true, true, false, 20},
                        Case{false, false, true, 5}, Case{true, false, true, 6},
                        Case{false, true, true, 8.5}, Case{true, true, true, 10}}) {
    Style s = Make(c.elite, c.compressed, c.expanded, false);
    EXPECT_DOUBLE_EQ(preview::CharactersPerInch(s), c.cpi) << c.elite << c.compressed << c.expanded;
  }
}

// Where the first character of a line stands: the margin counts columns of the pitch in
// force when it is sent.
struct MarginCase {
  // Also the end of the test's name, so letters and digits only.
  const char* name;
  std::string bytes;
  // In points, counted from where a line with no margin starts.
  double x;
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class MarginTest : public ::testing::TestWithParam<MarginCase> {};

TEST_P(MarginTest, FirstCharacterAt) {
  PageModel model = Interpret(GetParam().bytes);
  ASSERT_FALSE(model.runs.empty());
  // A tolerance, because products such as 255 * 7.2 are not exact in binary.
  EXPECT_NEAR(model.runs[0].x, GetParam().x, 1e-9);
}

// Five pica columns are 5 * 7.2 = 36 points, as are six elite columns of 6. In compressed, 137
// columns at 17.125 to the inch are 8 inches, 576 points. Expanded leaves the column at its plain
// width: ten columns after ESC W1 are 72 points, not 144.
INSTANTIATE_TEST_SUITE_P(
    Margins, MarginTest,
    ::testing::Values(MarginCase{"None", PrintedLine(0, CodesOf('D'), "x"), 0},
                      MarginCase{"FiveColumnsOfPica", PrintedLine(5, CodesOf('D'), "x"), 36},
                      MarginCase{"FiveColumnsBeforeCompressed", PrintedLine(5, CodesOf('C'), "x"), 36},
                      MarginCase{"FiveColumnsBeforeHuge", PrintedLine(5, CodesOf('H'), "x"), 36},
                      MarginCase{"Largest", PrintedLine(255, CodesOf('D'), "x"), 255 * 7.2},
                      MarginCase{"CountedInElite", kEsc + "M" + Margin(6) + "x", 36},
                      MarginCase{"CountedInCompressed", "\x0F" + Margin(137) + "x", 137 * 72 / 17.125},
                      MarginCase{"ExpandedDoesNotWidenTheColumns", kEsc + "W1" + Margin(10) + "x", 72},
                      MarginCase{"ResetClearsIt", Margin(9) + kReset + "x", 0},
                      MarginCase{"CarriageReturnGoesBackToIt", Margin(3) + "abc\rx", 21.6}),
    [](const ::testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.name); });

// The margin code ends the run although the style stays the same, hence three runs: ab, c and d.
// Two pica characters take c to 14.4, while ten columns put d at 72.
TEST(PrinterMargin, SentAfterTextItWaitsForTheNextLine) {
  PageModel model = Interpret("ab" + Margin(10) + "c\r\nd");
  ASSERT_EQ(model.runs.size(), 3u);
  EXPECT_DOUBLE_EQ(model.runs[1].x, 14.4) << "c follows b";
  EXPECT_DOUBLE_EQ(model.runs[2].x, 72) << "the next line starts at the new margin";
}

TEST(PrinterLines, CrLfAndLfCrEachMoveOneLineAndBackToTheMargin) {
  std::string stream = PrintedLine(2, CodesOf('D'), "one") + "\n\r" + "\n\r" +
                       PrintedLine(4, CodesOf('E'), "four") + "\r\r\n" + "\r\n";
  PageModel model = Interpret(stream);
  ASSERT_EQ(model.runs.size(), 2u);
  EXPECT_EQ(model.runs[0].line, 0);
  EXPECT_EQ(model.runs[1].line, 3);
  // Four columns of 7.2 points: the margin came before the elite codes.
  EXPECT_DOUBLE_EQ(model.runs[1].x, 28.8);
  // Carriage returns and line feeds do not count as codes, so the lines made of them alone are
  // false. Nothing follows the last line feed, so there is no seventh entry.
  EXPECT_EQ(model.lineHasCodes, (std::vector<bool>{true, false, false, true, false, false}));
}

// A line feed ends its line but opens no new one until something follows it.
TEST(PrinterLines, ALastLineWithoutLineFeedStillCounts) {
  EXPECT_EQ(Interpret("a\r\nb").LineCount(), 2);
  EXPECT_EQ(Interpret("a\r\n").LineCount(), 1);
  EXPECT_EQ(Interpret("").LineCount(), 0);
}

TEST(PrinterModes, EachLineStartsOverAfterTheReset) {
  PageModel model = Interpret(PrintedLine(0, CodesOf('H'), "Big") + PrintedLine(0, CodesOf('D'), "small"));
  ASSERT_EQ(model.runs.size(), 2u);
  EXPECT_TRUE(model.runs[0].style.expanded);
  EXPECT_EQ(model.runs[1].style, Style{});
  EXPECT_DOUBLE_EQ(model.runs[1].advance, 7.2);
}

TEST(PrinterModes, SwitchesTakeOneOrDigitOneForOnAndZeroOrDigitZeroForOff) {
  struct Case {
    std::string bytes;
    bool underlined;
  };
  // The off cases switch underlining on first, since it is off from the start and an off code
  // alone would prove nothing. The zero byte needs the string's length given, or the literal would
  // end before it.
  for (const Case& c : {Case{kEsc + "-1", true}, Case{kEsc + "-\x01", true}, Case{kEsc + "-1" + kEsc + "-0", false},
                        Case{kEsc + "-1" + kEsc + std::string("-\0", 2), false}}) {
    PageModel model = Interpret(c.bytes + "x");
    ASSERT_EQ(model.runs.size(), 1u);
    EXPECT_EQ(model.runs[0].style.underlined, c.underlined) << preview::HexBytes(c.bytes);
    EXPECT_TRUE(model.marks.empty());
  }
}

// Elite and compressed are separate modes: together they print 20 to the inch, and after ESC P
// compressed alone is left, at 17.125.
TEST(PrinterModes, PicaEndsEliteButNotCompressed) {
  PageModel model = Interpret(kEsc + "M" + "\x0F" + kEsc + "P" + "x");
  ASSERT_EQ(model.runs.size(), 1u);
  EXPECT_EQ(model.runs[0].style, Make(false, true, false, false));
}

TEST(PrinterText, CharactersSideBySideInOneRunAndEveryByteFromSpaceUp) {
  std::string text = "A b\x80\xFE~";
  PageModel model = Interpret(PrintedLine(1, CodesOf('E'), text));
  ASSERT_EQ(model.runs.size(), 1u);
  EXPECT_EQ(model.runs[0].text, text);
  EXPECT_DOUBLE_EQ(model.runs[0].x, 7.2) << "the margin is counted in pica, sent before elite";
  // Six characters of 6 points after the margin, so the run ends at 43.2.
  EXPECT_DOUBLE_EQ(model.runs[0].End(), 7.2 + 6 * 6.0);
  // The same line without text, less its CR LF, is as long as the codes before the text, which is
  // the offset of the first character in the stream.
  EXPECT_EQ(model.runs[0].offset, PrintedLine(1, CodesOf('E'), "").size() - 2);
}

// Bytes the printer model does not know are kept as marks where they stand, with their
// place in the stream; what follows them prints on.
struct UnknownCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> marks;  // the bytes of each mark
  std::string printed;             // all characters, in order
};
void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownTest, DrawnAsMarks) {
  const UnknownCase& c = GetParam();
  PageModel model = Interpret(c.bytes);
  std::vector<std::string> marks;
  for (const preview::Mark& m : model.marks) marks.push_back(m.bytes);
  EXPECT_EQ(marks, c.marks);
  // A mark in the middle of a line splits the run, so the texts are joined before they are
  // compared.
  std::string printed;
  for (const GlyphRun& r : model.runs) printed += r.text;
  EXPECT_EQ(printed, c.printed);
}

// How much a mark takes in decides what still prints. An unknown escape is ESC and one byte, so
// the 0 after ESC ! is printed; a known switch takes its value with it, so the 2 of ESC W2 is not.
// Literals such as "a\x07" "b" are split because the b would otherwise be read as part of the hex
// number.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UnknownTest,
    ::testing::Values(UnknownCase{"ControlCharacter", "a\x07" "b", {"\x07"}, "ab"},
                      UnknownCase{"Tab", "a\tb", {"\t"}, "ab"},
                      UnknownCase{"NulAndDelTogether", std::string("a\0\x7F", 3) + "b", {std::string("\0\x7F", 2)}, "ab"},
                      UnknownCase{"UnknownEscape", "a" + kEsc + "!0b", {kEsc + "!"}, "a0b"},
                      UnknownCase{"ItalicOffIsNotSent", kEsc + "5x", {kEsc + "5"}, "x"},
                      UnknownCase{"SwitchWithAnotherValue", kEsc + "W2x", {kEsc + "W2"}, "x"},
                      UnknownCase{"EscapeAtTheEnd", "x" + kEsc, {kEsc}, "x"},
                      UnknownCase{"MarginWithoutItsByte", "x" + kEsc + "l", {kEsc + "l"}, "x"},
                      UnknownCase{"SwitchWithoutItsByte", "x" + kEsc + "x", {kEsc + "x"}, "x"},
                      UnknownCase{"TwoPlacesTwoMarks", "\x01x\x02", {"\x01", "\x02"}, "x"}),
    [](const ::testing::TestParamInfo<UnknownCase>& info) { return std::string(info.param.name); });

// The margin code is bytes 0 to 2, a and b are 3 and 4, so the mark is at offset 5; after c, CR
// and LF the escape is at 9. The mark and the c after it share x = 28.8, the margin of 14.4 and
// two characters of 7.2.
TEST(PrinterText, AMarkStandsWhereItCameAndTakesNoRoom) {
  PageModel model = Interpret(Margin(2) + "ab\x07" "c\r\n\x1B!");
  ASSERT_EQ(model.marks.size(), 2u);
  EXPECT_EQ(model.marks[0].line, 0);
  EXPECT_DOUBLE_EQ(model.marks[0].x, 14.4 + 14.4);
  EXPECT_EQ(model.marks[0].offset, 5u);
  EXPECT_EQ(model.marks[1].line, 1);
  EXPECT_EQ(model.marks[1].offset, 9u);
  ASSERT_EQ(model.runs.size(), 2u);
  EXPECT_DOUBLE_EQ(model.runs[1].x, 28.8);
  EXPECT_EQ(preview::HexBytes("\x1B!0"), "1B 21 30");
}

// Every field of a model, one line per run, mark and line.
std::string Describe(const PageModel& model) {
  // Text rather than a comparison of fields, so a failure shows which run or mark differs. Numbers
  // are written with the stream's default six digits, so smaller differences in position pass.
  std::ostringstream out;
  for (const GlyphRun& r : model.runs) {
    const Style& s = r.style;
    out << "run " << r.line << " " << r.x << " " << r.advance << " " << s.elite << s.compressed << s.expanded
        << s.emphasised << s.italic << s.underlined << s.nlq << " '" << r.text << "' " << r.offset << "\n";
  }
  for (const preview::Mark& m : model.marks) {
    out << "mark " << m.line << " " << m.x << " " << preview::HexBytes(m) << " " << m.offset << "\n";
  }
  for (bool codes : model.lineHasCodes) out << "line " << codes << "\n";
  return out.str();
}

// Lines as the interpreter hands them on, the stream fed in the pieces given.
PageModel InPieces(const std::string& stream, const std::vector<std::size_t>& cuts) {
  // The cuts are positions in the whole stream, in rising order, not lengths of pieces.
  struct Keep final : preview::LineSink {
    PageModel model;
    void TakeLine(preview::Line&& line) override {
      // Checked before the line is added, when the lines so far give this one's number: 0 for the
      // first, with no line skipped or handed on twice.
      EXPECT_EQ(line.number, model.LineCount());
      model.lineHasCodes.push_back(line.hasCodes);
      model.runs.insert(model.runs.end(), line.runs.begin(), line.runs.end());
      model.marks.insert(model.marks.end(), line.marks.begin(), line.marks.end());
    }
  } keep;
  preview::Interpreter printer(keep);
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    printer.Feed(std::string_view(stream).substr(at, cut - at));
    at = cut;
  }
  printer.Feed(std::string_view(stream).substr(at));
  // Only here does the interpreter learn that no more bytes come: until then a code cut short
  // might still be completed, and a last line without a line feed might go on.
  printer.Finish();
  return keep.model;
}

// A stream arrives in blocks of any size: each code cut anywhere is read as a whole one,
// down to one byte at a time, and a code the stream's end cuts short is a mark.
TEST(PrinterStream, PiecesOfAnySizeReadAsTheWhole) {
  // Each tail ends the stream in another state: nothing open, ESC alone, a margin without its
  // byte, a switch without its value, and text without a line feed.
  for (const std::string& tail : {std::string(""), kEsc, kEsc + "l", kEsc + "W", std::string("x")}) {
    std::string stream = kReset + Margin(5) + kEsc + "MAb" + kEsc + "W1cd" + kEsc + "W0\x0F" + kEsc + "x1e" + kEsc +
                         "-1f" + kEsc + "-0" + kEsc + "!0\tg\r\n\n\r" + kEsc + "E" + kEsc + "4h" + Margin(10) +
                         "i\x01\x02" + kEsc + "W9\r\n" + tail;
    std::string whole = Describe(Interpret(stream));
    // Both ends are included, so an empty first piece and an empty last one are fed as well.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
      EXPECT_EQ(Describe(InPieces(stream, {cut})), whole) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    // Cuts from 1 to size - 1 leave pieces of exactly one byte.
    for (std::size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Describe(InPieces(stream, everyByte)), whole) << "byte by byte";
  }
}

// A stream with no line feeds takes no more than a line of paper: neighbouring unknown bytes
// are one mark that counts them, characters past the carriage count in the line's end only.
TEST(PrinterStream, ALineWithoutEndHoldsALineOfPaper) {
  PageModel zeros = Interpret(std::string(100000, '\0') + "A\r\n");
  ASSERT_EQ(zeros.marks.size(), 1u);
  EXPECT_EQ(zeros.marks[0].length, 100000u);
  // The mark counts every byte in length but stores only the first few, which keeps its memory
  // bounded.
  EXPECT_EQ(zeros.marks[0].bytes.size(), preview::kMarkBytesKept);
  EXPECT_EQ(preview::HexBytes(zeros.marks[0]), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ... (100000 bytes)");

  std::string wide;
  // Characters and unknown bytes alternate, so neither joins its own kind: without a limit the
  // line would hold 100000 runs and as many marks.
  for (int i = 0; i < 100000; ++i) wide += "A\x01";
  struct Last final : preview::LineSink {
    preview::Line line;
    void TakeLine(preview::Line&& l) override { line = std::move(l); }
  } last;
  preview::Interpreter printer(last);
  printer.Feed(wide);
  printer.Finish();
  std::size_t kept = 0;
  for (const GlyphRun& run : last.line.runs) kept += run.text.size();
  // The cast rounds down: only characters that fit whole on the carriage at 7.2 points are kept.
  EXPECT_EQ(kept, static_cast<std::size_t>(preview::kCarriagePoints / 7.2));
  // The end still counts the characters not kept, 720000 points in all; the tolerance allows for
  // rounding in so long a sum.
  EXPECT_NEAR(last.line.end, 100000 * 7.2, 1e-3);
  // A mark after each character on the carriage, the last of them at its end and one for
  // all past it.
  EXPECT_EQ(last.line.marks.size(), kept) << "the marks past the carriage are one";
  // The last mark starts with the unknown byte after the last kept character, which is the 1. Each
  // pair after it adds two bytes, as a character that is not kept does not end the mark and is
  // counted in its length.
  EXPECT_EQ(last.line.marks.back().length, 2 * (100000 - kept) + 1);
}

}  // namespace
