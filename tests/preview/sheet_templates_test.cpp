// The template table against the makers' figures, the names and product codes, and the
// templates written in the configuration file: what they read as and what is refused.
#include "preview/sheet_templates.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using preview::SheetTemplate;

// Geometry is kept in points, 72 to the inch, so a length in millimetres is multiplied by 72 /
// 25.4: 210 mm becomes about 595.28 points.
constexpr double kMm = 72.0 / 25.4;
constexpr double kIn = 72.0;

// Looks up each row by its name, by its product code if it has one, and by the name in capitals,
// and expects the same entry each time. The count is compared too, so a template added to the
// table needs a row here.
TEST(SheetTemplates, TheBuiltInTableHoldsTheDatasheetsFiguresUnderBothNames) {
  struct Figures {
    const char* name;
    const char* alias;
    double pageWidth, pageHeight;
    int columns, rows;
    double labelWidth, labelHeight, top, left, columnPitch, rowPitch;
    int rotate;
  };
  // The pitch runs from one label's edge to the same edge of the next, gap included: 66.04 mm for
  // labels of 63.5 mm leaves 2.54 mm between them. The last roll gives its label as it is read, 89
  // wide and 28 high, on a page 28 wide, which is why it carries a rotation of 90.
  const Figures sheets[] = {
      {"letter-3x10", "5160", 8.5 * kIn, 11 * kIn, 3, 10, 2.625 * kIn, 1 * kIn, 0.5 * kIn, 0.1875 * kIn, 2.75 * kIn,
       1 * kIn, 0},
      {"letter-2x10", "5161", 8.5 * kIn, 11 * kIn, 2, 10, 4 * kIn, 1 * kIn, 0.5 * kIn, 0.15625 * kIn, 4.1875 * kIn,
       1 * kIn, 0},
      {"letter-2x5", "5163", 8.5 * kIn, 11 * kIn, 2, 5, 4 * kIn, 2 * kIn, 0.5 * kIn, 0.15625 * kIn, 4.1875 * kIn,
       2 * kIn, 0},
      {"a4-3x7", "L7160", 210 * kMm, 297 * kMm, 3, 7, 63.5 * kMm, 38.1 * kMm, 15.15 * kMm, 7.25 * kMm, 66.04 * kMm,
       38.1 * kMm, 0},
      {"a4-3x8", "L7159", 210 * kMm, 297 * kMm, 3, 8, 63.5 * kMm, 33.9 * kMm, 12.9 * kMm, 7.25 * kMm, 66.04 * kMm,
       33.9 * kMm, 0},
      {"a4-2x7", "L7163", 210 * kMm, 297 * kMm, 2, 7, 99.1 * kMm, 38.1 * kMm, 15.15 * kMm, 4.65 * kMm, 101.6 * kMm,
       38.1 * kMm, 0},
      {"roll-4x6in", "", 101.6 * kMm, 152.4 * kMm, 1, 1, 101.6 * kMm, 152.4 * kMm, 0, 0, 101.6 * kMm, 152.4 * kMm, 0},
      {"roll-89x28mm", "", 28 * kMm, 89 * kMm, 1, 1, 89 * kMm, 28 * kMm, 0, 0, 89 * kMm, 28 * kMm, 90},
  };
  const auto& table = preview::BuiltInTemplates();
  EXPECT_EQ(table.size(), std::size(sheets));
  for (const Figures& f : sheets) {
    SCOPED_TRACE(f.name);
    const SheetTemplate* t = preview::FindTemplate(table, f.name);
    ASSERT_NE(t, nullptr);
    if (*f.alias != '\0') {
      // Pointers are compared, not contents: both names must lead to one entry of the table, not
      // to two equal ones.
      EXPECT_EQ(preview::FindTemplate(table, f.alias), t);
    }
    std::string capitals = f.name;
    // toupper is undefined for a negative value other than EOF, and a plain char may be negative,
    // hence the cast first.
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(preview::FindTemplate(table, capitals), t);
    EXPECT_NEAR(t->pageWidth, f.pageWidth, 1e-9);
    EXPECT_NEAR(t->pageHeight, f.pageHeight, 1e-9);
    EXPECT_EQ(t->columns, f.columns);
    EXPECT_EQ(t->rows, f.rows);
    EXPECT_NEAR(t->labelWidth, f.labelWidth, 1e-9);
    EXPECT_NEAR(t->labelHeight, f.labelHeight, 1e-9);
    EXPECT_NEAR(t->top, f.top, 1e-9);
    EXPECT_NEAR(t->left, f.left, 1e-9);
    EXPECT_NEAR(t->columnPitch, f.columnPitch, 1e-9);
    EXPECT_NEAR(t->rowPitch, f.rowPitch, 1e-9);
    EXPECT_EQ(t->rotate, f.rotate);
    EXPECT_EQ(preview::TemplateProblem(*t), "");
  }
  // A name that only resembles a known one gives null, never the nearest match.
  EXPECT_EQ(preview::FindTemplate(table, "a4-3x9"), nullptr);
}

TEST(SheetTemplates, ATemplateOfTheFileReadsItsFieldsInMillimetresOrInches) {
  SheetTemplate t;
  std::string error;
  // One unit after a pair covers both numbers: 4x2.5in is 288 by 180 points. The page may be a
  // known name, as here, or a pair with a unit, as in the second text.
  ASSERT_TRUE(preview::ParseTemplate("mine", "page=letter grid=2x4 label=4x2.5in top=0.5in left=0.15625in "
                                     "pitch=4.1875inx2.5in radius=0.1in rotate=0", t, error)) << error;
  EXPECT_EQ(t.name, "mine");
  EXPECT_NEAR(t.pageWidth, 8.5 * kIn, 1e-9);
  EXPECT_EQ(t.Positions(), 8);
  EXPECT_NEAR(t.labelHeight, 2.5 * kIn, 1e-9);
  EXPECT_NEAR(t.columnPitch, 4.1875 * kIn, 1e-9);
  EXPECT_NEAR(t.radius, 0.1 * kIn, 1e-9);
  // Reuses the template filled above, so the rotation has to change from 0 to 90. The radius is
  // left out here, which shows that it is optional.
  ASSERT_TRUE(preview::ParseTemplate("roll", "page=25x54mm grid=1x1 label=54x25mm top=0mm left=0mm pitch=54x25mm "
                                     "rotate=90", t, error)) << error;
  EXPECT_EQ(t.rotate, 90);
  // The page is 25 mm wide but the frame 54 mm: after a quarter turn the width is measured along
  // the page's long side, the way the text is read.
  EXPECT_NEAR(t.FrameWidth(), 54 * kMm, 1e-9);
}

TEST(SheetTemplates, WhatIsNoTemplateOrCannotBeOneIsRefusedWithTheReason) {
  const std::string good = "page=a4 grid=3x7 label=63.5x38.1mm top=15.15mm left=7.25mm pitch=66.04x38.1mm";
  struct Case {
    std::string fields;
    const char* reason;
  };
  // The geometry cases by their numbers: a pitch of 60 is less than the label's 63.5; eight rows
  // reach 15.15 + 8 x 38.1 = 319.95 mm on a page of 297; a radius of 20 exceeds half of 38.1,
  // which is 19.05.
  const Case cases[] = {
      {"page=a4 grid=3x7 label=63.5x38.1mm top=15.15mm left=7.25mm", "has no pitch="},
      {good + " colour=red", "'colour=red' is not one of its fields"},
      {good + " rotate=45", "'rotate=45' is not one of its fields"},
      {"page=a4 grid=3x7 label=63.5x38.1 top=15.15mm left=7.25mm pitch=66.04x38.1mm", "'label=63.5x38.1'"},
      {"page=a4 grid=0x7 label=63.5x38.1mm top=15.15mm left=7.25mm pitch=66.04x38.1mm", "'grid=0x7'"},
      {"page=a4 grid=3x7 label=63.5x38.1mm top=15.15mm left=7.25mm pitch=60x38.1mm", "its labels overlap"},
      {"page=a4 grid=3x7 label=63.5x38.1mm top=15.15mm left=7.25mm pitch=66.04x37mm", "its labels overlap"},
      {"page=a4 grid=3x8 label=63.5x38.1mm top=15.15mm left=7.25mm pitch=66.04x38.1mm", "do not fit its page"},
      {"page=a4 grid=3x7 label=63.5x38.1mm top=15.15mm left=-1mm pitch=66.04x38.1mm", "do not fit its page"},
      {good + " radius=20mm", "its corner radius is more than half the label"},
      {"page=28x89mm grid=1x1 label=89x28mm top=0mm left=0mm pitch=89x28mm", "do not fit its page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Both are new for each case, so a reason left by an earlier refusal cannot satisfy a later
    // one.
    SheetTemplate t;
    std::string error;
    EXPECT_FALSE(preview::ParseTemplate("x", c.fields, t, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  SheetTemplate t;
  std::string error;
  EXPECT_TRUE(preview::ParseTemplate("x", good, t, error)) << error;
  // The last refused case with only the rotation added: a label 89 mm wide fits a page 28 mm wide
  // once it is turned.
  EXPECT_TRUE(preview::ParseTemplate("x", "page=28x89mm grid=1x1 label=89x28mm top=0mm left=0mm pitch=89x28mm rotate=90",
                                     t, error)) << error;
}

TEST(SheetTemplates, PositionsGoRowByRowFromTheTopLeft) {
  const SheetTemplate* t = preview::FindTemplate(preview::BuiltInTemplates(), "a4-3x7");
  ASSERT_NE(t, nullptr);
  struct Place {
    int position;
    int column, row;
  };
  // Positions count from 1 and cross a row before going down. With three columns, position 4 is
  // index 3: column 3 % 3 = 0, row 3 / 3 = 1. Position 21 is the last, column 2 of row 6, at
  // 139.33 mm across and 243.75 mm down.
  for (Place p : {Place{1, 0, 0}, Place{3, 2, 0}, Place{4, 0, 1}, Place{21, 2, 6}}) {
    preview::LabelRect r = preview::PositionRect(*t, p.position);
    EXPECT_NEAR(r.x, (7.25 + p.column * 66.04) * kMm, 1e-9) << p.position;
    EXPECT_NEAR(r.y, (15.15 + p.row * 38.1) * kMm, 1e-9) << p.position;
  }
}

}  // namespace
