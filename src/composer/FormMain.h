#pragma once

#include <functional>
#include <memory>

#include "platform/Controls.h"
#include "platform/Form.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tegami {

class SaveOption;

// The composer: the first window of the program and the only one that lives
// for the whole run. The user types a sender name into NameBox and the message
// into Text; the file menu clears them, opens the viewer, saves through
// SaveOption or ends the program; the option menu opens the speed dialog.
//
// The save item copies the current texts of Text and NameBox into their tags;
// those two tags are the snapshot that SaveOption writes. SaveOption sets this
// window's caption to the path of each file it saves.
//
// Closing the window or choosing "閉じる" ends the program at once through
// EndProgram: no other window's close handling runs.
class FormMain : public Form {
  Q_OBJECT

 public:
  FormMain();
  ~FormMain() override;

  // The windows that "開く" and "速度変更" show. Not owned; either may stay
  // unset, and its item then does nothing. A window may also be given by a
  // function that answers it when its item is chosen, so that it is built
  // only when first shown; an answer of nullptr does nothing.
  void SetViewer(Form* viewer);
  void SetViewer(std::function<Form*()> viewer);
  void SetSpeedDialog(Form* speed_dialog);
  void SetSpeedDialog(std::function<Form*()> speed_dialog);

  // The save options dialog this window shows from "名前を付けて保存",
  // built at the first call.
  SaveOption& saveOption();

  // The controls, children of Client().
  TextBox* NameBox = nullptr;
  MultiLineTextBox* Text = nullptr;
  Label* YourName = nullptr;
  Label* Copy = nullptr;

  // The menus and their items, in the order they stand in the menu bar.
  QMenuBar* MenuBar = nullptr;
  QMenu* File = nullptr;
  QAction* NewFile = nullptr;
  QAction* Open = nullptr;
  QAction* Saveas = nullptr;
  QAction* H1 = nullptr;
  QAction* Close = nullptr;
  QMenu* Ooption = nullptr;
  QAction* Option1 = nullptr;

 protected:
  void OnUnload(bool& cancel) override;

 private:
  void NewFileClick();
  void OpenClick();
  void SaveasClick();
  void CloseClick();
  void Option1Click();

  std::function<Form*()> viewer_;
  std::function<Form*()> speed_dialog_;
  std::unique_ptr<SaveOption> save_option_;
};

}  // namespace tegami
