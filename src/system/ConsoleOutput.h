#pragma once

#include <string_view>

namespace tegami {

// Where a text for the person at the command line goes.
enum class OutputStream { kOutput, kError };

// Writes a text for the person who started the program from a command line
// (help, the version, a usage error, a result), so that it reads right
// whatever the console's code page:
// - Linux: UTF-8 on standard output or standard error.
// - Windows: a stream that is a console gets the text through the console's
//   own wide call; a stream redirected to a file or a pipe gets UTF-8. A
//   program without a console of its own (the windowed tegami.exe) writes
//   into the console of the program that started it (a command prompt); when
//   there is none (started from Explorer), the text is shown in a message box
//   titled `title`, an error one for kError.
// Failures to write are ignored: there is nowhere left to report them.
void WriteConsoleText(std::u16string_view text, OutputStream stream, std::u16string_view title);

}  // namespace tegami
