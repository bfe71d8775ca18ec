// Writes a message file with the built-in key (or the key of KEY_FILE), for the
// end-to-end tests that open one without composing it first.
// Usage: tegami_e2e_write_message PATH DISPLAY_MODE DELETE_MODE PASSWORD NAME TEXT [KEY_FILE]
// (the texts in UTF-8; "\n" in TEXT becomes a line break).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "codec/CipherDecode.h"
#include "codec/KeyFile.h"
#include "system/NativePath.h"

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fputs("usage: tegami_e2e_write_message PATH DISPLAY_MODE DELETE_MODE PASSWORD NAME TEXT [KEY_FILE]\n",
               stderr);
    return 2;
  }
  try {
    tegami::MessageRecord record;
    tegami::LoadCodeTable(record);
    if (argc == 8) tegami::LoadKeyFile(tegami::NativePath(tegami::FromUtf8(argv[7])), record);
    record.SavePath = tegami::FromUtf8(argv[1]);
    record.DisplayMode = std::atoi(argv[2]);
    record.DeleteMode = std::atoi(argv[3]);
    record.PassWordValue = tegami::FromUtf8(argv[4]);
    record.SenderName = tegami::FromUtf8(argv[5]);
    std::string text = argv[6];
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 2)) {
      text.replace(at, 2, "\r\n");
    }
    record.SourceText = tegami::FromUtf8(text);
    tegami::EncodeMessageFile(record);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tegami_e2e_write_message: %s\n", error.what());
    return 1;
  }
  return 0;
}
