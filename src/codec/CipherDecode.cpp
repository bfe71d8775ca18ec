#include "codec/CipherDecode.h"

#include <stdexcept>

#include "codec/CodeTable.h"

namespace tegami {

MessageFileError::MessageFileError(const std::filesystem::path& path, std::uint64_t record,
                                   const std::string& reason)
    : std::runtime_error("「" + path.string() + "」は壊れています（記録 " + std::to_string(record) + ": " +
                         reason + "）"),
      path_(path),
      record_(record) {}

void LoadCodeTable(MessageRecord& record) {
  record.FirstMask = kBuiltInFirstMask;
  record.SecondMask = kBuiltInSecondMask;
  record.MinusCode = kBuiltInMinusCode;
  for (std::size_t digit = 0; digit < 10; ++digit) record.DigitCodes[digit] = kBuiltInDigitCodes[digit];
}

void EncodeMessageFile(MessageRecord&) { throw std::logic_error("not built yet"); }
void DecodeMessageFile(MessageRecord&) { throw std::logic_error("not built yet"); }
std::u16string EncodeCharacter(char16_t, const MessageRecord&) { throw std::logic_error("not built yet"); }
char16_t DecodeCharacter(std::u16string_view, const MessageRecord&) { throw std::logic_error("not built yet"); }
std::string CheckCodeTable(const MessageRecord&) { return {}; }

}  // namespace tegami
