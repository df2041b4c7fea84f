#include "console/terminal/window.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/key_forms.h"

using namespace console;

namespace {

const KeyString kEsc = key::character(key::kEsc);

TEST(TerminalWindow, HoldsTheFormFrom80x23) {
  struct Case {
    int rows, cols;
    bool fits;
  };
  for (const Case& c :
       {Case{23, 80, true}, Case{24, 80, true}, Case{25, 80, true}, Case{60, 200, true},
        Case{22, 80, false}, Case{25, 79, false}, Case{0, 0, false}}) {
    TerminalWindow w;
    w.setSize(c.rows, c.cols);
    EXPECT_EQ(TerminalWindow::fits(c.rows, c.cols), c.fits) << c.cols << "x" << c.rows;
    EXPECT_EQ(w.showsForm(), c.fits) << c.cols << "x" << c.rows;
  }
}

// Where the screen's rows show: all of them from 25 rows; at 24 the bottom rule (row 24) is left
// out and the footer shows on the bottom row; at 23 the rule and the footer are below the window.
TEST(TerminalWindow, TheLayoutLeavesOutTheBottomRuleAt24Rows) {
  struct Case {
    int rows;
    int row23, row24, row25;  // the window rows of screen rows 23 to 25
    int cursorOn25;           // the window row of a cursor on screen row 25
  };
  for (const Case& c : {Case{25, 23, 24, 25, 25}, Case{40, 23, 24, 25, 25}, Case{24, 23, 0, 24, 24},
                        Case{23, 23, 0, 0, 23}, Case{10, 0, 0, 0, 10}}) {
    TerminalWindow w;
    w.setSize(c.rows, 80);
    const WindowLayout layout = w.layout();
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(layout.windowRow(1), 1);
    EXPECT_EQ(layout.windowRow(23), c.row23);
    EXPECT_EQ(layout.windowRow(24), c.row24);
    EXPECT_EQ(layout.windowRow(25), c.row25);
    EXPECT_EQ(layout.cursorRow(25), c.cursorOn25);
  }
}

// The operator sees only the notice: every key but Esc would change what cannot be seen.
TEST(TerminalWindow, ASmallWindowRefusesEveryKeyButEscAndThenShowsTheFormClipped) {
  TerminalWindow w;
  w.setSize(20, 60);
  std::deque<KeyString> keys{key::character('a'), kEsc, key::extended(key::scan::kDown),
                             key::character(key::kEnter), kEsc};
  EXPECT_TRUE(w.refuseHiddenKeys(keys));
  EXPECT_EQ(keys, (std::deque<KeyString>{kEsc, kEsc}));
  EXPECT_FALSE(w.showsForm()) << "the bell rings with the notice";
  w.letEscThrough(keys);
  EXPECT_TRUE(w.showsForm()) << "the end screen Esc brings is to stay";
  // Only Esc left: nothing to refuse, no bell.
  EXPECT_FALSE(w.refuseHiddenKeys(keys));
  EXPECT_EQ(keys.size(), 2u);
  // An Esc that did not end the run: the notice again once the program waits for keys.
  w.awaitKeys();
  EXPECT_FALSE(w.showsForm());
  std::deque<KeyString> none;
  w.letEscThrough(none);
  EXPECT_FALSE(w.showsForm());
}

TEST(TerminalWindow, AWindowThatHoldsTheFormRefusesNothing) {
  TerminalWindow w;
  w.setSize(23, 80);
  std::deque<KeyString> keys{key::character('a'), kEsc};
  EXPECT_FALSE(w.refuseHiddenKeys(keys));
  EXPECT_EQ(keys.size(), 2u);
}

// Centred: as many columns left as right of each line, give or take one, the lines about the
// middle row.
TEST(TerminalWindow, TheNoticeIsCentredInTheWindow) {
  TerminalWindow w;
  w.setSize(10, 40);
  const WindowNotice n = w.notice();
  ASSERT_EQ(n.count, 2);
  EXPECT_EQ(n.lines[0].row, 5);
  EXPECT_EQ(n.lines[1].row, 6);
  for (int i = 0; i < n.count; ++i) {
    const NoticeLine& line = n.lines[static_cast<std::size_t>(i)];
    const int left = line.col - 1;
    const int right = 40 - left - static_cast<int>(line.text.size());
    EXPECT_LE(std::abs(left - right), 1) << line.text;
  }
  w.setSize(0, 0);
  EXPECT_EQ(w.notice().count, 0);
}

}  // namespace
