#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tegami {

// A path the program has only as text (an answer of a file dialog, which
// gives text, or a name written in the code) in the system's own form: UTF-8
// names on Linux, wide names on Windows. Unpaired surrogates become U+FFFD.
// A path that comes from the system (the command line, a drop) is handed on
// as the system gave it, never through text: see CommandLinePaths.
std::filesystem::path NativePath(std::u16string_view path);

// The path as UTF-16 text, for showing it or storing it in a record: bytes
// that are no valid UTF-8 become U+FFFD, so the text may name another file.
std::u16string PathText(const std::filesystem::path& path);

// UTF-8 text of a UTF-16 text, for messages.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace tegami
