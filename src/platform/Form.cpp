/*
 * Wraps one client widget in a top-level window and runs its load and unload cycle. ShowForm()
 * runs OnLoad() before the window is brought to the front, and UnloadForm(), which the close
 * button reaches through closeEvent(), hides the window without destroying it. Both steer by
 * loaded_, and both read it and the program-ending state again after calling a subclass, because
 * OnLoad() or OnUnload() may itself unload the form or end the program.
 */
#include "platform/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami {
namespace {

Qt::WindowFlags FlagsFor(FormBorder border) {
  if (border == FormBorder::FixedToolWindow) {
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  }
  return Qt::Window;
}

// A screen reader says "frame" for the main window and "dialog" for the
// small ones; without this a plain widget window is announced as a filler.
QAccessibleInterface* FormAccessibleFactory(const QString& class_name, QObject* object) {
  // Qt tries the names of the base classes too, so a subclass of Form arrives here under Form's
  // name.
  if (class_name != QLatin1String(Form::staticMetaObject.className())) return nullptr;
  auto* form = qobject_cast<Form*>(object);
  if (form == nullptr) return nullptr;
  return new QAccessibleWidget(form, form->Border() == FormBorder::Sizable ? QAccessible::Window
                                                                            : QAccessible::Dialog);
}

}  // namespace

Form::Form(FormBorder border, int client_width_twips, int client_height_twips)
    : QWidget(nullptr, FlagsFor(border)),
      border_(border),
      layout_(new QVBoxLayout(this)),
      client_(new QWidget(this)),
      client_width_(TwipsToPixels(client_width_twips)),
      client_height_(TwipsToPixels(client_height_twips)) {
  // The initialiser of a static local runs once, so the first form installs the factory for all.
  [[maybe_unused]] static const bool factory_installed = [] {
    QAccessible::installFactory(&FormAccessibleFactory);
    return true;
  }();
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(client_);
  if (border_ == FormBorder::FixedToolWindow) {
    client_->setFixedSize(client_width_, client_height_);
    // The window takes the layout's size, menu bar included, and the user cannot drag it to
    // another.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
  }
  FitToClient();
}

void Form::SetMenuBar(QMenuBar* menu_bar) {
  menu_bar_ = menu_bar;
  layout_->setMenuBar(menu_bar);
  FitToClient();
}

void Form::FitToClient() {
  if (border_ == FormBorder::FixedToolWindow) {
    layout_->activate();
    return;
  }
  // The client keeps its height and the menu comes on top: 300 pixels with a 22 pixel menu open at
  // 322.
  const int menu_height = menu_bar_ != nullptr ? menu_bar_->heightForWidth(client_width_) : 0;
  resize(client_width_, client_height_ + (menu_height > 0 ? menu_height : 0));
}

void Form::ShowForm() {
  if (IsProgramEnding()) return;
  if (!loaded_) {
    if (loads_running_ > 0) {
      // Reloading now would reset what the running OnLoad() still uses.
      return;
    }
    // Set before OnLoad(), so that a ShowForm() from inside it skips the load and only shows the
    // window.
    loaded_ = true;
    // The destructor lowers the count even when OnLoad() throws; a count left above zero would
    // block every later load.
    struct LoadScope {
      int& count;
      explicit LoadScope(int& c) : count(c) { ++count; }
      ~LoadScope() { --count; }
    } scope(loads_running_);
    OnLoad();
    if (!loaded_ || IsProgramEnding()) return;
  }
  BringToFront();
}

void Form::BringToFront() {
  // Clears only the minimized bit, so a maximized window comes back maximized.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool Form::UnloadForm() {
  if (IsProgramEnding()) return false;
  if (!loaded_) {
    hide();
    return true;
  }
  bool cancel = false;
  OnUnload(cancel);
  if (cancel || IsProgramEnding()) return false;
  if (!loaded_) return true;  // unloaded from inside OnUnload
  // Cleared before OnUnloaded(), so an UnloadForm() from in there just hides and returns.
  loaded_ = false;
  hide();
  OnUnloaded();
  return true;
}

void Form::closeEvent(QCloseEvent* event) {
  // The window is hidden by UnloadForm() itself, or stays when refused.
  event->ignore();
  if (!IsProgramEnding()) UnloadForm();
}

int Form::LeftTwips() const { return PixelsToTwips(frameGeometry().x()); }

int Form::TopTwips() const { return PixelsToTwips(frameGeometry().y()); }

void Form::MoveTwips(int left, int top) { move(TwipsToPixels(left), TwipsToPixels(top)); }

}  // namespace tegami
