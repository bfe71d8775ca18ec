#include "codec/KeyFile.h"

#include "platform/ProgramDirectory.h"

namespace tegami {

std::filesystem::path KeyFilePath() { return ProgramDirectory() / "鍵"; }

void LoadProgramCodeTable(MessageRecord& record) { LoadCodeTable(record); }

void LoadKeyFile(const std::filesystem::path& path, MessageRecord&) {
  throw KeyFileError("「" + path.string() + "」を読み込めません", path, 0);
}

}  // namespace tegami
