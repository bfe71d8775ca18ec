#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Prompts.h"

class QKeyEvent;

namespace tegami {

struct MessageRecord;

// The key window 「鍵」, shown from オプション → 鍵…: modal, owned by the main
// window. It shows which key this installation uses, 「共通の鍵（組み込み）」 or
// 「グループの鍵」 with its fingerprint (KeyFingerprint), and where its file is
// (or would be). Its buttons make a new group key, take up a key file received
// from another member, or go back to the built-in key; each asks first where it
// would replace a key, and reports what it did or why it could not.
//
// - 新しい鍵を作る… makes a random key (MakeRandomKey), saves the copy to hand
//   to the others where the user chooses (a new private file; an existing file
//   is never overwritten), then puts the key in use (PutKeyInUse).
// - 鍵を読み込む… reads and checks a key file (LoadKeyFile): a broken one is
//   refused with its line and nothing changes; a sound one shows its
//   fingerprint and, once confirmed, is put in use.
// - 共通の鍵に戻す moves the key file aside (StopUsingKeyFile), once confirmed.
// A key file that leaves its place is always kept as a backup beside it.
//
// Escape and 閉じる close the window; everything is reached with the keyboard.
class KeyDialog : public Form {
  Q_OBJECT

 public:
  explicit KeyDialog(QWidget& owner);

  Label* KeyKind = nullptr;          // 使っている鍵: …
  Label* Fingerprint = nullptr;      // 指紋: …, hidden for the built-in key
  Label* KeyPlaceLabel = nullptr;    // 鍵ファイル: or 鍵の置き場所:
  TextBox* KeyPlace = nullptr;       // the key file's path, read-only
  QLabel* Problem = nullptr;         // why a key file in use cannot be read, hidden otherwise
  CommandButton* NewKey = nullptr;
  CommandButton* LoadKey = nullptr;
  CommandButton* BuiltInKey = nullptr;
  CommandButton* CloseButton = nullptr;

 protected:
  void OnLoad() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();
  void NewKeyClick();
  void LoadKeyClick();
  void BuiltInKeyClick();
  // The open or save dialog for a key file, owned by this window.
  FileDialogRequest KeyFileRequest(FileDialogRequest::Kind kind, const QString& title);
  // The path for the copy to hand to the others, or empty when cancelled.
  std::filesystem::path AskWhereToSaveTheCopy();
  // Puts `key` in use where keys are written, keeping what stood there as a
  // backup, and shows the key in use. Returns the backup's path (empty when
  // nothing stood there), or nothing when it failed, which `failure` has
  // told the user.
  std::optional<std::filesystem::path> PutInUse(const MessageRecord& key, const QString& failure);
};

}  // namespace tegami
