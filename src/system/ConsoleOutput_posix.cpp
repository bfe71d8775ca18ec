/*
 * Writes the text as UTF-8 to the chosen standard stream and flushes it at once; the title is not
 * used.
 */
#include "system/ConsoleOutput.h"

#include <cstdio>
#include <string>

#include "system/NativePath.h"

namespace tegami {

void WriteConsoleText(std::u16string_view text, OutputStream stream, std::u16string_view) {
  std::FILE* const file = stream == OutputStream::kOutput ? stdout : stderr;
  const std::string bytes = ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
}

}  // namespace tegami
