#pragma once

// Making a new random key and its key file, for tegami-keygen.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "codec/CipherDecode.h"
#include "system/FileReplace.h"   // CreatePrivateFile, which writes the key file
#include "system/SystemRandom.h"  // SystemRandomBytes, the random bytes of a real key

namespace tegami {

enum class KeyForm {
  kShipped,      // minus code a letter and a digit, digit codes a permutation of the ten digits
  kLongStrings,  // every code string four letters or digits, all eleven different
};

// Fills the bytes with random bytes. The real one is SystemRandomBytes.
using RandomBytes = std::function<void(std::span<unsigned char>)>;

// A new key of the given form: both masks uniform in 0x0000-0x7FFF, the code
// strings uniform among those of the form. The result passes CheckCodeTable.
MessageRecord MakeRandomKey(KeyForm form, const RandomBytes& random = SystemRandomBytes);

}  // namespace tegami
