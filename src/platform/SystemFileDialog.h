#pragma once

#include <QString>
#include <optional>

#include "platform/Prompts.h"

namespace tegami {

// The system's own open or save dialog for `request`, where the system has
// one that keeps the request's rules (Windows' common dialogs): the chosen
// full path, or empty text when the user cancelled, the dialog failed or the
// program began to end meanwhile. Nothing on a system without one (Linux:
// the desktop's dialogs differ from desktop to desktop), for Qt's dialog to
// take its place.
std::optional<QString> ChooseWithSystemFileDialog(const FileDialogRequest& request);

}  // namespace tegami
