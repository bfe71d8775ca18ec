#include "platform/Controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStringList>
#include <algorithm>

#include "platform/Twips.h"

namespace tegami {
namespace {

// QLineEdit takes its password character from the style.
class MaskStyle : public QProxyStyle {
 public:
  explicit MaskStyle(QChar mask) : mask_(mask) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* result) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return mask_.unicode();
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, result);
  }

 private:
  QChar mask_;
};

QStringList CaptionLines(const QString& caption) {
  QString text = caption;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(QLatin1Char('\n'));
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::SetMaskCharacter(QChar mask) {
  if (mask.isNull()) {
    setEchoMode(QLineEdit::Normal);
    return;
  }
  auto* style = new MaskStyle(mask);
  style->setParent(this);  // QWidget::setStyle does not take ownership
  setStyle(style);
  setEchoMode(QLineEdit::Password);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit KeyPress(u'\r');
  } else {
    const QString typed = event->text();
    for (QChar character : typed) emit KeyPress(character.unicode());
  }
  QLineEdit::keyPressEvent(event);
}

MultiLineTextBox::MultiLineTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
}

QString MultiLineTextBox::Text() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

void MultiLineTextBox::SetText(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(plain);
}

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
  setIndent(0);
  FitToCaption();
}

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  setText(CaptionLines(caption).join(QLatin1Char('\n')));
  FitToCaption();
}

void Label::FitToCaption() {
  const QFontMetrics metrics(font());
  const QStringList lines = CaptionLines(caption_);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  resize(width, static_cast<int>(lines.size()) * metrics.lineSpacing());
}

int Label::HeightTwips() const { return PixelsToTwips(height()); }

int Label::WidthTwips() const { return PixelsToTwips(width()); }

void Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitToCaption();
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }

void OptionButton::nextCheckState() { setChecked(true); }

void OptionButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
  const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
  if ((!back && !forward) || parentWidget() == nullptr) {
    QRadioButton::keyPressEvent(event);
    return;
  }
  // The arrow keys move among the option buttons of the same container and
  // select the one they reach, as a click would.
  QList<OptionButton*> buttons;
  for (QObject* child : parentWidget()->children()) {
    auto* button = qobject_cast<OptionButton*>(child);
    if (button != nullptr && button->isVisible() && button->isEnabled()) buttons.append(button);
  }
  const auto here = buttons.indexOf(this);
  if (buttons.size() < 2 || here < 0) {
    event->accept();
    return;
  }
  const auto count = buttons.size();
  OptionButton* next = buttons.at((here + (back ? count - 1 : 1)) % count);
  next->setFocus(Qt::OtherFocusReason);
  next->click();
  event->accept();
}

Frame::Frame(QWidget* parent) : QGroupBox(parent) {}

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

}  // namespace tegami
