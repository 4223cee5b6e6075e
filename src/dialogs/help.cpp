/*
 * Shows fixed help pages and turns them by key. The texts are constant tables, gathered in kPages
 * with a title and a footer each. ShowHelp keeps the page number and calls DrawHelpPage only when
 * that number changes, so a key that leads nowhere leaves the screen as it is.
 */
#include "dialogs/help.h"

#include <array>
#include <string_view>

#include "labelfile/text.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/markup.h"

namespace dialogs {

namespace {

constexpr std::uint8_t kHorizontal = 196;

struct HelpLine {
  int indent;
  std::string_view text;
};

// A page has 18 rows, 7 to 24, for its title and lines. The longest here has 15 lines, so 16 rows
// are used; a new page has to stay within the 18.
struct HelpPage {
  std::string_view title;
  std::string_view footer;
  const HelpLine* lines;
  std::size_t lineCount;
};

// The page texts hold PC characters as escapes: 18h up arrow, 19h down arrow, C4h line.
constexpr HelpLine kPage1[] = {
    {0, ""},
    {2, "F1        Help screens."},
    {2, "\x19         (Space, PgDn) Advance to next label or screen."},
    {2, "Print     Print label(s) or select printer (default is Lpt1)."},
    {2, "Margin    Enter new left margin."},
    {2, "H         (Home) Reload; back to top of datafile."},
    {2, "NewFile   Change to different datafile."},
    {2, "Ruler     Toggle ruler on/off."},
    {2, "Esc       Quit."},
};

constexpr HelpLine kPage2[] = {
    {0, ""},
    {0, " Must begin in column 1:"},
    {2, "            Label block separator (carriage return only; no text)"},
    {2, "-           BLANK line within label (dash only; no other text)"},
    {2, ".comment... COMMENT text - does not print on label"},
    {2, "@Axxx...    Printer ATTRIBUTE command (see following screens)"},
    {2, "@Mnnn       MARGIN (left) setting - 0.10\" increments, range 0..255"},
    {2, "@Lnn        LABEL height in lines     - range 1..15, default 5"},
    {2, "@Snn        SKIP lines between labels - range 0..99, default 1"},
    {0, ""},
    {0, " May begin anywhere:"},
    {2, "!@cmd       Embedded command - DATE, TIME (see following screens)"},
};

// Row 12's rule: runs of 3, 9, 7 and 24 lines under the four column heads.
constexpr HelpLine kPage3[] = {
    {0, " Format: @Axxx... (must begin in column 1)"},
    {0, " * = Known limitation on certain printers (see documentation)"},
    {0, ""},
    {2, "Cmd  Attr      CPI       Printer Setup"},
    {2, "\xC4\xC4\xC4 \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 \xC4\xC4\xC4\xC4\xC4\xC4\xC4 "
        "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
    {2, " B   Bold      10      Pica + Emphasized"},
    {2, " C   Compress  17.125  Compressed"},
    {2, " D   Draft     10      Pica (power-on default)"},
    {2, " E   Elite     12      Elite"},
    {2, " H   Huge       5      Expanded + Emphasized"},
    {2, " I   Italic    10      Italic + Emphasized"},
    {2, " N * NLQ       10      Near Letter Quality"},
    {2, " S * Small     20      Compressed + Elite"},
    {2, " U   UnderLin  10      Underlined + Emphasized"},
    {2, " W   Wide       8.5    Expanded + Compressed"},
};

constexpr HelpLine kPage4[] = {
    {0, " Format: !@cmd (may begin anywhere within a label)."},
    {0, ""},
    {2, "!@DATE      System date stamp"},
    {0, ""},
    {2, "!@TIME      System time stamp"},
};

// The arrows in a footer name the ways open from its page: down on the first, both on the middle
// ones, up on the last.
constexpr std::string_view kFooterFirst = "\\!F1\\! \\! \x19 \\! \\!Esc\\!";
constexpr std::string_view kFooterMiddle = "\\!F1\\! \\! \x19 \\! \\!Esc\\! \\! \x18 \\!";
constexpr std::string_view kFooterLast = "\\!F1\\! \\! \x18 \\! \\!Esc\\!";

// N is taken from the array itself, so lineCount follows when a line is added to a page or
// removed.
template <std::size_t N>
constexpr HelpPage Page(std::string_view title, std::string_view footer, const HelpLine (&lines)[N]) {
  return HelpPage{title, footer, lines, N};
}

// Page n stands at index n - 1. The order must agree with the footers, and the array needs exactly
// HelpPageCount entries: one too few would leave an empty page at the end.
constexpr std::array<HelpPage, HelpPageCount> kPages = {
    Page("Menu selections", kFooterFirst, kPage1),
    Page("Datafile Special Commands", kFooterMiddle, kPage2),
    Page("Printer Attribute characters", kFooterMiddle, kPage3),
    Page("Embedded commands", kFooterLast, kPage4),
};

// Column 1 to 79: the corner, four lines, the title between blanks, lines up to column 78,
// the corner; all of it highlighted.
pc::String TitleMarkup(std::string_view title) {
  pc::String line = "\\!";
  line += std::uint8_t{218};
  line.append(4, kHorizontal);
  line += ' ';
  line += title;
  line += ' ';
  // The corners, the first four lines and the two blanks take 8 columns, so the title and this run
  // share the other 71. "Menu selections" has 15 characters and gets 56 lines. A title over 71
  // characters would make the unsigned count wrap.
  line.append(71 - title.size(), kHorizontal);
  line += std::uint8_t{191};
  line += "\\!";
  return line;
}

const screen::ScanCodeSet kHelpKeys =
    screen::MakeScanCodeSet({screen::scan::Esc, screen::scan::Space, screen::scan::F1, screen::scan::Up,
                             screen::scan::PgUp, screen::scan::Down, screen::scan::PgDn});

bool IsBackKey(std::uint8_t scanCode) { return scanCode == screen::scan::Up || scanCode == screen::scan::PgUp; }

}  // namespace

void DrawHelpPage(int page) {
  // Refused before the lookup, as the index below is page - 1.
  if (page < 1 || page > HelpPageCount) return;
  const HelpPage& p = kPages[page - 1];
  screen::ClearArea(4);
  screen::WriteMarkup(0, 0, TitleMarkup(p.title));
  screen::WriteLn();
  for (std::size_t i = 0; i < p.lineCount; ++i) {
    pc::String line = labelfile::CharString(p.lines[i].indent, ' ');
    line += p.lines[i].text;
    screen::WriteLn(line);
  }
  screen::ClearArea(5);
  screen::WriteMarkup(1, 1, pc::String(p.footer));
}

// Clears the comment row once, then handles one key per turn of the loop. The exit tests come
// after the page turning, so they see the new page number.
void ShowHelp() {
  screen::ClearArea(2);
  int page = 1;
  DrawHelpPage(page);
  for (;;) {
    std::uint8_t key = screen::ReadAcceptedKey(kHelpKeys);
    // The F1 that turns to the last page must not also close the help.
    bool turnedToLast = false;
    if (IsBackKey(key)) {
      // On page 1 a back key does nothing.
      if (page > 1) DrawHelpPage(--page);
    } else if (key != screen::scan::Esc) {
      // Space, Down, PgDn and F1 all go forward. onLast is taken before the turn, so that arriving
      // on the last page can be told from having been there already.
      bool onLast = page == HelpPageCount;
      if (!onLast) DrawHelpPage(++page);
      turnedToLast = !onLast && page == HelpPageCount;
    }
    if (key == screen::scan::Esc) return;
    // F1 on page 3 draws page 4 and sets turnedToLast, so the help stays open; the next F1 finds
    // the page unchanged and returns. Space, Down and PgDn on page 4 just wait for another key.
    if (key == screen::scan::F1 && page == HelpPageCount && !turnedToLast) return;
  }
}

}  // namespace dialogs
