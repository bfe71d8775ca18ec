// The viewer lays a message out as the composer's box shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "viewer/TextLayout.h"

namespace tegami::testing {
namespace {

QString Repeat(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The lines of `text` in the composer's box, 4815 twips wide.
std::vector<QString> BoxLines(const QString& text) {
  // The expected lines come from a real box rather than from fixed strings, so they follow
  // whichever font and Qt the test runs with. The width in PlaceTwips must stay equal to the one
  // WrapsAsTheComposersBox converts, or the two sides wrap differently.
  MultiLineTextBox box;
  box.setFont(GothicFont());
  PlaceTwips(&box, 0, 0, 4815, 4815);
  box.SetText(text);
  box.show();
  // Showing the box and processing events lets its size take effect before its line breaks are
  // read.
  QApplication::processEvents();
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box.document()->documentLayout());
  std::vector<QString> lines;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    // The plain-text layout breaks blocks into lines lazily, so a block's line count means nothing
    // until this call.
    layout->ensureBlockLayout(block);
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      const QTextLine line = block.layout()->lineAt(i);
      lines.push_back(block.text().mid(line.textStart(), line.textLength()));
    }
    // A block without layout lines still counts as one empty line, so that the indexes match those
    // of TextLayout.
    if (block.layout()->lineCount() == 0) lines.push_back(QString());
  }
  return lines;
}

TEST(TextLayout, WrapsAsTheComposersBox) {
  // The short cases cover word wrap, a word too long for a line, text without spaces, an empty
  // line and a trailing break, tabs, and no text at all.
  const QString cases[] = {
      Repeat(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 6),
      Repeat(QStringLiteral("x"), 120),
      Repeat(QStringLiteral(u"日本語の手紙は空白なしで続きます。"), 8),
      QStringLiteral(u"一行目\r\n\r\n三行目は") + Repeat(QStringLiteral(u"長い、"), 30) + QStringLiteral("\r\n"),
      QStringLiteral("tab\there\tand\tthere ") + Repeat(QStringLiteral("word "), 30),
      QString(),
      // Paragraphs longer than the pieces the layout takes at a time.
      Repeat(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 300),
      Repeat(QStringLiteral(u"日本語の手紙は空白なしで続きます。"), 700) + QStringLiteral("\r\nend"),
      Repeat(QStringLiteral("x"), 9000),
  };
  const int width = TwipsToPixels(4815);
  const TextBoxGeometry geometry = MultiLineTextBoxGeometry(width, GothicFont());
  // The wrap width must be less than the box's outer width, but by fewer than 30 pixels.
  EXPECT_LT(geometry.wrap_width, width);
  EXPECT_GT(geometry.wrap_width, width - 30);
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    TextLayout layout(text, GothicFont(), geometry.wrap_width);
    layout.LayOutAll();
    std::vector<QString> lines;
    for (int line = 0; line < layout.LineCount(); ++line) lines.push_back(layout.LineText(line));
    EXPECT_EQ(lines, BoxLines(text));
  }
}

TEST(TextLayout, CursorLineFollowsBreaksAndWraps) {
  TextLayout breaks(QStringLiteral("ab\r\n\r\ncd\ne\r"), GothicFont(), 1000);
  breaks.LayOutAll();
  ASSERT_EQ(breaks.LineCount(), 5);
  const struct {
    int position, line;
  } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {6, 2}, {8, 2}, {9, 3}, {10, 3}, {11, 4}};
  for (const auto& c : cases) EXPECT_EQ(breaks.CursorLine(c.position), c.line) << c.position;

  // At the end of a wrapped line the cursor stays on it until the next
  // character is printed on the next line.
  TextLayout wrapped(Repeat(QStringLiteral("x"), 200), GothicFont(), 100);
  wrapped.LayOutAll();
  ASSERT_GT(wrapped.LineCount(), 1);
  const int second = wrapped.LineStart(1);
  EXPECT_EQ(wrapped.CursorLine(second), 0);
  EXPECT_EQ(wrapped.CursorLine(second + 1), 1);
}

TEST(TextLayout, LaysOutOnlyAsFarAsAsked) {
  // Two hundred thousand characters in lines and in one long paragraph.
  QString lines;
  for (int i = 0; i < 20000; ++i) lines += QStringLiteral(u"行の文字列\r\n");
  // The texts have 20000 * 7 = 140000 and 20000 * 10 = 200000 characters, so position 100000 lies
  // well inside both.
  const QString paragraph = Repeat(QStringLiteral(u"とても長い段落です。"), 20000);
  for (const QString& text : {lines, paragraph}) {
    TextLayout layout(text, GothicFont(), 300);
    EXPECT_EQ(layout.LineCount(), 0);
    EXPECT_FALSE(layout.IsComplete());

    layout.LayOutThroughLine(30);
    EXPECT_GT(layout.LineCount(), 30);
    EXPECT_LT(layout.LineCount(), 3000);
    layout.LayOutThroughPosition(100000);
    EXPECT_GT(layout.LineStart(layout.LineCount() - 1), 100000);
    EXPECT_LT(layout.LineStart(layout.LineCount() - 1), 110000);
    const int before = layout.LineCount();
    // False means that text is left to lay out, though lines were added.
    EXPECT_FALSE(layout.LayOutMore(1000));
    EXPECT_GT(layout.LineCount(), before);

    layout.LayOutAll();
    EXPECT_TRUE(layout.IsComplete());
    // The last line must reach the text's end. The first text ends in a break, so its last line is
    // empty and starts at 140000.
    EXPECT_EQ(layout.LineStart(layout.LineCount() - 1) + layout.LineLength(layout.LineCount() - 1), text.size());
  }
}

}  // namespace
}  // namespace tegami::testing
