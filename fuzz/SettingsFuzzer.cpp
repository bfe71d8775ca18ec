// libFuzzer target for the settings file reader: each input is written to a
// file and read by the reading rule. A file that cannot be read is an expected
// answer; a crash, a leak, a hang, another exception, a value that does not
// read back as written, or a message with junk in it is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "InputFile.h"
#include "settings/SettingsFile.h"

using tegami::fuzzing::InputPath;
using tegami::fuzzing::WriteInput;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tegami::fuzzing::MakeInputFile("設定");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteInput(data, size);
  tegami::SpeedSettings read{};
  try {
    tegami::ReadSettingsFile(InputPath(), read);
  } catch (const tegami::SettingsFileMissing&) {
    std::abort();  // the file is there
  } catch (const tegami::SettingsFileError& error) {
    // A message quotes the file's bytes escaped and cut short.
    const std::string message = error.what();
    for (const char byte : message) {
      if (static_cast<unsigned char>(byte) < 0x20) std::abort();
    }
    if (message.size() > InputPath().string().size() + 400) std::abort();
    return 0;
  }
  // What was read writes a file that reads back to the same values.
  const std::string written = tegami::FormatSettingsFile(read);
  WriteInput(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  tegami::SpeedSettings again{};
  tegami::ReadSettingsFile(InputPath(), again);
  if (again.TimeStampDelay != read.TimeStampDelay || again.StaffScrollDelay != read.StaffScrollDelay) std::abort();
  return 0;
}
