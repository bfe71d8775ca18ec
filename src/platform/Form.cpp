#include "platform/Form.h"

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

}  // namespace

Form::Form(FormBorder border, int client_width_twips, int client_height_twips)
    : QWidget(nullptr, FlagsFor(border)),
      border_(border),
      layout_(new QVBoxLayout(this)),
      client_(new QWidget(this)),
      client_width_(TwipsToPixels(client_width_twips)),
      client_height_(TwipsToPixels(client_height_twips)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(client_);
  if (border_ == FormBorder::FixedToolWindow) {
    client_->setFixedSize(client_width_, client_height_);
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
    loaded_ = true;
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
