#include "platform/HandlerGuard.h"

#include <exception>

#include "platform/Prompts.h"

namespace tegami {

bool RunGuarded(QWidget* owner, const QString& summary, const std::function<void()>& handler) {
  QString detail;
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    detail = QString::fromUtf8(error.what());
  } catch (...) {
    detail = QStringLiteral(u"予期しないエラーが起きました。");
  }
  // The box opens outside the catch block, so nothing of the exception is
  // alive while its nested event loop runs.
  CurrentPrompts().MessageBox(owner, detail.isEmpty() ? summary : summary + QLatin1Char('\n') + detail,
                              ProgramTitle());
  return false;
}

}  // namespace tegami
