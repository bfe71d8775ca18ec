#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tegami {

// The program holds paths as UTF-16 text; std::filesystem::path gives each
// system its own form (UTF-8 names on Linux, wide names on Windows).
// Unpaired surrogates become U+FFFD.
std::filesystem::path NativePath(std::u16string_view path);

// The path back as UTF-16 text, for showing it or storing it in a record.
std::u16string PathText(const std::filesystem::path& path);

// UTF-8 text of a UTF-16 text, for messages.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace tegami
