// libFuzzer target for the key file reader: each input is parsed as a key
// file. A KeyFileError is an expected answer; a crash, a leak, a hang, another
// exception, a key accepted that breaks the cipher's conditions or does not
// read back as written, or a message that quotes a value of the key or junk
// is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/KeyFile.h"
#include "system/NativePath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const char* const path = "/k";
  tegami::MessageRecord key;
  try {
    tegami::ParseKeyFile(text, path, key);
  } catch (const tegami::KeyFileError& error) {
    const std::string message = error.what();
    for (const char byte : message) {
      if (static_cast<unsigned char>(byte) < 0x20) std::abort();
    }
    // A line number, an entry's name (cut short) and a fixed text: never the
    // whole of a long line.
    if (message.size() > 600) std::abort();
    if (!tegami::SameKey(key, tegami::MessageRecord{})) std::abort();  // unchanged on failure
    return 0;
  }
  if (!tegami::CheckCodeTable(key).empty()) std::abort();
  tegami::MessageRecord again;
  tegami::ParseKeyFile(tegami::FormatKeyFile(key), path, again);
  if (!tegami::SameKey(key, again)) std::abort();
  return 0;
}
