/*
 * Hands out the prompts last installed, or else a QtPrompts that the first call of CurrentPrompts
 * builds and that then lives on.
 */
#include "platform/Prompts.h"

#include "platform/QtPrompts.h"

namespace tegami {
namespace {

Prompts* installed_prompts = nullptr;

}  // namespace

Prompts& CurrentPrompts() {
  static QtPrompts real_prompts;
  return installed_prompts != nullptr ? *installed_prompts : real_prompts;
}

void SetPrompts(Prompts* prompts) { installed_prompts = prompts; }

QString ProgramTitle() { return QStringLiteral("Tegami"); }

}  // namespace tegami
