#pragma once

// Making a new random key and its key file, for tegami-keygen.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "codec/CipherDecode.h"

namespace tegami {

enum class KeyForm {
  kShipped,      // minus code a letter and a digit, digit codes a permutation of the ten digits
  kLongStrings,  // every code string four letters or digits, all eleven different
};

// Fills the bytes with random bytes. The real one is SystemRandomBytes.
using RandomBytes = std::function<void(std::span<unsigned char>)>;

// Random bytes from the system's cryptographically secure generator
// (getrandom on Linux, BCryptGenRandom on Windows). Throws std::runtime_error
// when the system gives none.
void SystemRandomBytes(std::span<unsigned char> bytes);

// A new key of the given form: both masks uniform in 0x0000-0x7FFF, the code
// strings uniform among those of the form. The result passes CheckCodeTable.
MessageRecord MakeRandomKey(KeyForm form, const RandomBytes& random = SystemRandomBytes);

// Creates a new file at `path` holding `contents`, readable and writable by
// its owner only: mode 0600 on Linux; on Windows a protected access list that
// grants the current user full control and nobody else anything (inherited
// entries dropped), which leaves only administrators able to take the file. Never replaces anything: an existing file, link or
// folder at `path` is an error (EEXIST). A failed write removes the new file.
// Throws FileError.
void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace tegami
