// tegami-keygen PATH: writes a new random key file at PATH.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "codec/KeyFile.h"
#include "keygen/KeyGenerator.h"

namespace {

constexpr const char* kUsage =
    "使い方: tegami-keygen [--long] パス\n"
    "  新しい鍵ファイルをランダムに作り、パスに書きます。既にあるファイルは上書きしません。\n"
    "  --long  符号をすべて英数字 4 文字にします（既定は数字 1 文字と、英字と数字のマイナス符号）。\n"
    "  使うには、できたファイルをプログラムと同じフォルダー（そこに書き込めないときは\n"
    "  ~/.config/tegami/）に「鍵」という名前で置きます。\n"
    "Usage: tegami-keygen [--long] PATH\n"
    "  Writes a new random key file at PATH; an existing file is never overwritten.\n"
    "  --long  code strings of four letters or digits (default: single digits and a\n"
    "          letter-and-digit minus code).\n"
    "  To use the key, put the file beside the program (or in ~/.config/tegami/ when\n"
    "  the program's folder is not writable) under the name 鍵.\n";

}  // namespace

int main(int argc, char** argv) {
  // A file size limit then makes the write fail with EFBIG, which removes the
  // unfinished key, instead of killing the program halfway through it.
  std::signal(SIGXFSZ, SIG_IGN);
  tegami::KeyForm form = tegami::KeyForm::kShipped;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--long" && form == tegami::KeyForm::kShipped) {
      form = tegami::KeyForm::kLongStrings;
    } else if (!argument.empty() && argument[0] != '-' && path == nullptr) {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  try {
    const tegami::MessageRecord key = tegami::MakeRandomKey(form);
    const std::string text = tegami::FormatKeyFile(key);
    // The file must read back as this very key before it is written.
    tegami::MessageRecord check;
    tegami::ParseKeyFile(text, path, check);
    if (check.MinusCode != key.MinusCode || check.DigitCodes != key.DigitCodes ||
        check.FirstMask != key.FirstMask || check.SecondMask != key.SecondMask) {
      throw std::logic_error("鍵ファイルの書式が鍵を表せません");
    }
    tegami::CreatePrivateFile(path, text);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tegami-keygen: %s\n", error.what());
    return 1;
  }
  std::printf("鍵ファイルを作りました: %s\nWrote a new key file: %s\n", path, path);
  return 0;
}
