#include "platform/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOptionGroupBox>
#include <QStringList>
#include <algorithm>
#include <limits>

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

// A frame's caption stands on its top border line, the line cut around it:
// the controls of a frame begin 240 twips below its top edge, where Qt's own
// group box would still be drawing its caption above the line.
class FrameCaptionStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub_control,
                       const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->text.isEmpty()) {
      return QProxyStyle::subControlRect(control, option, sub_control, widget);
    }
    const int text_height = box->fontMetrics.height();
    switch (sub_control) {
      case SC_GroupBoxLabel:
        return {box->rect.left() + kCaptionLeft, box->rect.top(), box->fontMetrics.horizontalAdvance(box->text) + 1,
                text_height};
      case SC_GroupBoxFrame:
        return box->rect.adjusted(0, text_height / 2, 0, 0);
      case SC_GroupBoxContents:
        return box->rect.adjusted(2, text_height, -2, -2);
      default:
        return QProxyStyle::subControlRect(control, option, sub_control, widget);
    }
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->text.isEmpty()) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    painter->save();
    painter->setClipRegion(QRegion(box->rect) - QRegion(caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0)));
    // An etched line: a dark one with a light one just inside and below it.
    painter->setPen(box->palette.color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(box->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->restore();
    drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic, box->palette,
                 (box->state & State_Enabled) != 0, box->text, QPalette::WindowText);
  }

 private:
  static constexpr int kCaptionLeft = 8;
  static constexpr int kCaptionGap = 2;
};

// Qt announces a radio button that it does not group as a check box; an
// option button is a radio button to a screen reader, selected or not, and
// pressing it runs its handler as a click does.
class OptionButtonAccessible : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(OptionButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->IsSelected();
    return state;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (Button()->isEnabled()) names << pressAction();
    return names << QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action_name) override {
    if (action_name == pressAction()) {
      if (Button()->isEnabled()) Button()->click();
      return;
    }
    QAccessibleWidget::doAction(action_name);
  }

 private:
  OptionButton* Button() const { return static_cast<OptionButton*>(widget()); }
};

QAccessibleInterface* ControlsAccessibleFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(OptionButton::staticMetaObject.className())) return nullptr;
  auto* button = qobject_cast<OptionButton*>(object);
  return button != nullptr ? new OptionButtonAccessible(button) : nullptr;
}

// Alt with a letter is a shortcut of the window, never text: a line edit
// would type the letter. Ctrl+Alt stays text, as AltGr gives it on Windows.
bool IsAltChord(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
         !event.text().isEmpty() && event.text().front().isPrint();
}

QStringList CaptionLines(const QString& caption) {
  QString text = caption;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(QLatin1Char('\n'));
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  // A line edit stops at 32767 characters unless told otherwise; the
  // program's text boxes have no length limit of their own.
  setMaxLength(std::numeric_limits<int>::max());
}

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

bool TextBox::event(QEvent* event) {
  // A line edit drops its selection when its window becomes active while
  // it has no focus, a moment later. When a modal box closes, a window
  // manager may activate the box's window, another one and the box's window
  // again in quick succession; the control that is to get the focus back
  // keeps its selection (a text marked for replacing stays marked).
  if (event->type() == QEvent::WindowActivate && window()->focusWidget() == this) return QWidget::event(event);
  return QLineEdit::event(event);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  if (IsAltChord(*event)) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Ctrl+Enter types a line feed, as on Windows, and accepts nothing.
    emit KeyPress(event->modifiers().testFlag(Qt::ControlModifier) ? u'\n' : u'\r');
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

void MultiLineTextBox::keyPressEvent(QKeyEvent* event) {
  if (IsAltChord(*event)) {
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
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

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
  [[maybe_unused]] static const bool factory_installed = [] {
    QAccessible::installFactory(&ControlsAccessibleFactory);
    return true;
  }();
  setAutoExclusive(false);
}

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

Frame::Frame(QWidget* parent) : QGroupBox(parent) {
  auto* style = new FrameCaptionStyle;
  style->setParent(this);  // QWidget::setStyle does not take ownership
  setStyle(style);  // reaches the frame only, not the controls inside it
}

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  // A push button that is no default button leaves Enter to its window; a
  // command button takes it when it has the focus, as Space.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (enter && (event->modifiers() & chords) == 0) {
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace tegami
