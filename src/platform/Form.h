#pragma once

#include <QString>
#include <QWidget>

class QMenuBar;
class QVBoxLayout;

namespace tegami {

enum class FormBorder {
  Sizable,          // an ordinary resizable window with a taskbar entry
  FixedToolWindow,  // a small caption with a close button only, fixed size, no taskbar entry
};

// A top-level window that is loaded when first shown and unloaded when
// closed. The object itself lives for the whole run: unloading only hides
// it, so its members survive and are there again at the next load; a
// subclass resets its controls in OnLoad.
class Form : public QWidget {
  Q_OBJECT

 public:
  // The client area has the given size; for a Sizable form that is the
  // size it opens with, a FixedToolWindow keeps it. A menu bar, if any,
  // lies above the client area.
  Form(FormBorder border, int client_width_twips, int client_height_twips);

  // The client area: controls are its children, placed relative to it, and
  // never move when the window is resized.
  QWidget* Client() const { return client_; }
  // Places `menu_bar` above the client area; the form takes ownership.
  void SetMenuBar(QMenuBar* menu_bar);

  // Not loaded: marks the form loaded, runs OnLoad() to its end, then shows
  // and activates the window unless it was unloaded meanwhile or the program
  // is ending. OnLoad() may call ShowForm() to become visible early; that
  // call, and any call on a loaded form, only shows, raises and activates.
  // While an OnLoad() of this form is still running below on the stack and
  // the form has been unloaded meanwhile, no second load starts.
  // Exceptions from OnLoad() pass through; the form then stays loaded.
  void ShowForm();

  // Asks OnUnload(cancel); unless it cancels, hides the window, marks the
  // form not loaded and calls OnUnloaded(). Returns true when the form is
  // not loaded afterwards. The close button goes the same way. While the
  // program is ending nothing of this runs and the result is false.
  bool UnloadForm();

  bool IsLoaded() const { return loaded_; }
  FormBorder Border() const { return border_; }

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // Position of the outer frame on the screen.
  int LeftTwips() const;
  int TopTwips() const;
  void MoveTwips(int left, int top);

 protected:
  virtual void OnLoad() {}
  virtual void OnUnload(bool& cancel) { (void)cancel; }
  virtual void OnUnloaded() {}

  void closeEvent(QCloseEvent* event) override;

 private:
  void BringToFront();
  void FitToClient();

  FormBorder border_;
  QVBoxLayout* layout_;
  QWidget* client_;
  QMenuBar* menu_bar_ = nullptr;
  int client_width_;
  int client_height_;
  bool loaded_ = false;
  int loads_running_ = 0;
};

}  // namespace tegami
