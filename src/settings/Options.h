#pragma once

#include <array>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "settings/SettingsFile.h"

namespace tegami {

// The speed dialog "速度変更": shows the two playback delays of the settings
// file and writes them back when the user accepts (OK, or Enter in either
// box). Its close button, and Escape, drop what was typed.
//
// Loading reads the file; a missing file gives the defaults 100 and 50 and is
// created with them; a file that cannot be read leaves both boxes empty,
// is not rewritten, and is reported in a message. Accepting converts both
// boxes (ConvertSpeedText); a box that does not convert is named in a
// message, keeps the focus and nothing is written. A file that cannot be
// written is reported in a message and the dialog stays open.
class Options : public Form {
  Q_OBJECT

 public:
  Options();

  std::array<Frame*, 2> Frame1{};
  TextBox* TStext = nullptr;
  TextBox* SStext = nullptr;
  CommandButton* OK = nullptr;

  // The dialog's own pair, as last read or accepted.
  const SpeedSettings& Settings() const { return settings_; }

 protected:
  void OnLoad() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Accept();
  bool ConvertBox(TextBox* box, const QString& name, std::int32_t& into);
  void OnKeyPress(char16_t code);

  SpeedSettings settings_;
};

}  // namespace tegami
