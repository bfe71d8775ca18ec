#include "system/ReadOnlyFile.h"

#include "system/FileError.h"

namespace tegami {

std::string ReadSmallFile(const std::filesystem::path& path, std::size_t limit) {
  ReadOnlyFile file(path);
  const std::string most =
      limit % 1024 == 0 ? std::to_string(limit / 1024) + " KiB" : std::to_string(limit) + " バイト";
  const auto too_long = [&] { return MakeFileError(path, "読み込めません", "ファイルが大きすぎます。" + most + " までです"); };
  if (file.size() > limit) throw too_long();
  // One byte more than the limit tells a file that has grown meanwhile.
  std::string bytes(limit + 1, '\0');
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  if (bytes.size() > limit) throw too_long();
  return bytes;
}

}  // namespace tegami
