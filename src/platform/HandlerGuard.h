#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tegami {

// Runs one event handler. Qt carries no exception through its event dispatch,
// so an exception stops here: it becomes one message box, captioned with
// ProgramTitle(), holding `summary` (Japanese, what could not be done) and,
// on the next line, the exception's message. Returns true when the handler
// ended normally, false when it threw.
bool RunGuarded(QWidget* owner, const QString& summary, const std::function<void()>& handler);

}  // namespace tegami
