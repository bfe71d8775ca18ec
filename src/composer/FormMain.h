#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/Form.h"

class QAction;
class QMenu;
class QMenuBar;
class QMimeData;

namespace tegami {

class SaveOption;
struct MessageRecord;

// The composer: the first window of the program and the only one that lives
// for the whole run. The user types a sender name into NameBox and the message
// into Text; the file menu clears them, opens the viewer, saves through
// SaveOption or ends the program; the option menu opens the speed dialog
// and the key window.
//
// The save item copies the current texts of Text and NameBox into their tags;
// those two tags are the snapshot that SaveOption writes. SaveOption sets this
// window's caption to the path of each file it saves.
//
// Closing the window or choosing "閉じる" ends the program at once through
// EndProgram: no other window's close handling runs.
//
// One .dtrs file dropped on the window opens it in the viewer, as "開く" with
// that file would; anything else dropped is refused (a text without file
// names still drops into the box under it).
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
  // The key window that "鍵…" shows, given the same way.
  void SetKeyDialog(std::function<Form*()> key_dialog);

  // Shows the viewer with a given message file (a full path) in place of the
  // open dialog's answer; a viewer already loaded is only brought to the
  // front. Unset, a dropped file opens nothing.
  using MessageOpener = std::function<void(const std::filesystem::path& path)>;
  void SetMessageOpener(MessageOpener opener);

  // Plays a message that is about to be saved in the viewer, as its receiver
  // will see it, and gives the focus back to `return_focus` when the preview
  // is closed: SaveOption's 「試す」 calls it. Unset, 「試す」 does nothing.
  using MessagePreviewer = std::function<void(const MessageRecord& message, QWidget* return_focus)>;
  void SetMessagePreviewer(MessagePreviewer previewer) { message_previewer_ = std::move(previewer); }
  const MessagePreviewer& messagePreviewer() const { return message_previewer_; }

  // Opens the message file at `path` (the system's own path) through the
  // opener, made absolute from the working directory by putting that in
  // front: links and ".." are left for the system to resolve, never
  // collapsed as text. A failure is reported in a message. A drop and the
  // command line open their file here.
  void OpenMessageFile(const std::filesystem::path& path);
  // The same for a path that is only text.
  void OpenMessageFile(const QString& path);

  // The full path of the one .dtrs file that `data` carries, in the system's
  // own form, or an empty path when it carries anything else (no file,
  // several files, another kind of file, a folder).
  static std::filesystem::path DroppedMessageFilePath(const QMimeData& data);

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
  QAction* Option2 = nullptr;  // 鍵…

 protected:
  void OnUnload(bool& cancel) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NewFileClick();
  void OpenClick();
  void SaveasClick();
  void CloseClick();
  void Option1Click();
  void Option2Click();

  std::function<Form*()> viewer_;
  std::function<Form*()> speed_dialog_;
  std::function<Form*()> key_dialog_;
  MessageOpener message_opener_;
  MessagePreviewer message_previewer_;
  std::unique_ptr<SaveOption> save_option_;
};

}  // namespace tegami
