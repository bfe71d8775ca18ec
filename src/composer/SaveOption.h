#pragma once

#include <exception>

#include "codec/CipherDecode.h"
#include "platform/Controls.h"
#include "platform/Daiarog.h"
#include "platform/Form.h"

namespace tegami {

class FormMain;

// The dialog that saves the composed message. FormMain's save item shows it
// after copying the message text and the sender name into the tags of its
// Text and NameBox. The user picks the display setting, the file deletion
// setting and an optional password; OK asks for a path, writes the snapshot
// with these choices through EncodeMessageFile, sets FormMain's caption to the
// path and unloads the dialog. Cancel and the close button unload it without
// writing. 試す plays the snapshot with the display setting selected now in
// the viewer, as the receiver will see it, and changes nothing of the
// dialog's record or choices.
//
// Each load resets the choices to display 3 ("なし"), keep the file (2) and no
// password, and loads the key this installation uses into the record. A key
// that cannot be loaded, characters that the message file cannot carry, and a
// save that fails are reported to the user; the dialog then stays open with
// all its choices and FormMain's caption is left alone.
class SaveOption : public Form {
  Q_OBJECT

 public:
  explicit SaveOption(FormMain& main_window);
  ~SaveOption() override;

  // The record being saved: a member of the window object, initialised at
  // each load.
  const MessageRecord& Record() const { return record_; }

  Frame* Hyouji = nullptr;
  OptionButton* Hyouji1 = nullptr;
  Label* Hyoujitext1 = nullptr;
  OptionButton* Hyouji2 = nullptr;
  Label* Hyoujitext2 = nullptr;
  OptionButton* Hyouji3 = nullptr;
  Label* Hyoujitext3 = nullptr;
  Frame* DeleteFile = nullptr;
  OptionButton* OptionDeleteFile1 = nullptr;
  Label* DeleteFiletext1 = nullptr;
  // A child of the window, not of DeleteFile, drawn above the frame.
  OptionButton* OptionDeleteFile2 = nullptr;
  Label* DeleteFiletext2 = nullptr;
  Frame* PassWord = nullptr;
  TextBox* PassWordText = nullptr;
  CommandButton* OK = nullptr;
  CommandButton* Cancel = nullptr;
  // 「試す」, left of OK, last in the tab order.
  CommandButton* Try = nullptr;

 protected:
  void OnLoad() override;

 private:
  void Hyouji1Click();
  void Hyouji2Click();
  void Hyouji3Click();
  void OptionDeleteFile1Click();
  void OptionDeleteFile2Click();
  void PassWordTextChange();
  void OKClick();
  void CancelClick();
  void TryClick();

  // Asks the user whether to go on when the snapshot's text or name, or the
  // password, holds characters that code page 932 cannot carry; true when
  // there are none or the user chose OK. `question` ends the warning; empty,
  // it asks whether to save.
  bool ConfirmUnencodableCharacters(const QString& text, const QString& name, const QString& question = {});

  FormMain& main_window_;
  MessageRecord record_;
  FileDialogRecord dialog_record_;
  // The failure of the last load's key, rethrown by OK so that nothing is
  // written with a key the user did not mean.
  std::exception_ptr key_failure_;
};

}  // namespace tegami
