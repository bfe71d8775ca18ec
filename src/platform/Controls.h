#pragma once

#include <QChar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

class QProxyStyle;

namespace tegami {

// A single-line text box without a length limit. KeyPress carries the
// 16-bit code of each typed character before the box takes it (Enter gives
// 13, Ctrl+Enter 10, Backspace 8, Escape 27). Alt with a key types nothing
// and goes on to the window, in this box and in MultiLineTextBox.
class TextBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);

  QString Tag;  // a hidden text value, never shown

  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
  // Shows every character as `mask`; a null QChar shows the text again.
  void SetMaskCharacter(QChar mask);

 signals:
  void KeyPress(char16_t code);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A multi-line text box without scroll bars whose lines wrap at its width.
// Its text holds line breaks as CR LF.
class MultiLineTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MultiLineTextBox(QWidget* parent = nullptr);

  QString Tag;

  QString Text() const;
  // Takes line breaks as CR LF or LF.
  void SetText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A label that sizes itself to its caption: as wide as the widest line and
// as high as the number of lines times the line spacing of its font, without
// wrapping. It resizes again when its font changes.
class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);

  // CR LF (or LF) separates the lines.
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  int HeightTwips() const;
  int WidthTwips() const;

 signals:
  void Clicked();

 protected:
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FitToCaption();

  QString caption_;
};

// An option button without text that Qt never groups: its handler, run by
// clicked() (a mouse click, Space, or an arrow key that moves to it), keeps
// the buttons of a group exclusive. A click always leaves it selected.
class OptionButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit OptionButton(QWidget* parent = nullptr);

  // Emits no clicked().
  void SetSelected(bool selected) { setChecked(selected); }
  bool IsSelected() const { return isChecked(); }

 protected:
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A container with a caption, drawn on its top border line; its children are
// placed relative to its top-left corner.
class Frame : public QGroupBox {
  Q_OBJECT

 public:
  explicit Frame(QWidget* parent = nullptr);
};

// A push button that is never a default button: Enter reaches the focused
// control instead, and clicks the button when the button has the focus.
class CommandButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CommandButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tegami
