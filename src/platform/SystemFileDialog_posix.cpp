/*
 * Answers nothing for every request, so QtPrompts::ChooseFile goes on to Qt's dialog.
 */
#include "platform/SystemFileDialog.h"

namespace tegami {

std::optional<QString> ChooseWithSystemFileDialog(const FileDialogRequest&) { return std::nullopt; }

}  // namespace tegami
