// libFuzzer target for the message file reader: each input is written to a
// file and decoded under the built-in key and under a key of longer code
// strings. Damage and I/O failures are expected answers; a crash, a leak, a
// hang, any other exception or a reading other than the plain reading of the
// format (tests/codec/PlainReading.h) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "InputFile.h"
#include "codec/CipherDecode.h"
#include "codec/PlainReading.h"
#include "system/FileError.h"
#include "system/NativePath.h"

using tegami::fuzzing::InputPath;

namespace {

tegami::MessageRecord ReaderRecord(bool long_codes) {
  tegami::MessageRecord record;
  if (long_codes) {
    record.FirstMask = 0x1234;
    record.SecondMask = 0x0F0F;
    record.MinusCode = u"Neg";
    record.DigitCodes = {u"A", u"BC", u"BD", u"E", u"FGH", u"FGI", u"J", u"K9", u"L", u"M~ !"};
  } else {
    tegami::LoadCodeTable(record);
  }
  record.OpenPath = tegami::PathText(InputPath());
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tegami::fuzzing::MakeInputFile("input.dtrs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tegami::fuzzing::WriteInput(data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool long_codes : {false, true}) {
    tegami::MessageRecord record = ReaderRecord(long_codes);
    std::optional<std::uint64_t> damaged_record;
    try {
      tegami::DecodeMessageFile(record);
    } catch (const tegami::MessageFileError& error) {
      damaged_record = error.record();
    } catch (const tegami::FileError&) {
      continue;
    }
    // Every decoded character took a record of at least five bytes.
    const std::size_t decoded = record.DecodedText.size() + record.SenderName.size() + record.PassWordValue.size();
    if (decoded > size / 5) std::abort();
    // The reader's short ways give what the plain reading of the format gives.
    const tegami::testing::Reading plain = tegami::testing::PlainReading(bytes, record);
    if (record.DecodedText != plain.text || record.SenderName != plain.name || record.PassWordValue != plain.password ||
        record.DisplayMode != plain.display_mode || record.DeleteMode != plain.delete_mode ||
        damaged_record != plain.damaged_record) {
      std::fprintf(stderr, "the reader and the plain reading differ (%s key)\n", long_codes ? "long" : "built-in");
      std::abort();
    }
    // The viewer's check of what was read throws only its own kind of damage.
    if (!damaged_record) {
      try {
        tegami::CheckWrittenWithThisKey(record);
      } catch (const tegami::MessageFileError& error) {
        if (error.damage() != tegami::MessageDamage::kUndecodable || error.record() != 0) std::abort();
      }
    }
  }
  return 0;
}
