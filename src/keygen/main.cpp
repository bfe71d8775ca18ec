// tegami-keygen PATH: writes a new random key file at PATH.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "codec/KeyFile.h"
#include "keygen/KeyGenerator.h"
#include "system/CommandLine.h"
#include "system/ConsoleOutput.h"
#include "system/NativePath.h"
#include "system/ProcessSetup.h"

namespace {

constexpr const char* kUsage =
    "使い方: tegami-keygen [--long] パス\n"
    "  新しい鍵ファイルをランダムに作り、パスに書きます。既にあるファイルは上書きしません。\n"
    "  --long  符号をすべて英数字 4 文字にします（既定は数字 1 文字と、英字と数字のマイナス符号）。\n"
    "  使うには、できたファイルをプログラムと同じフォルダー（そこに書き込めないときは\n"
    "  ~/.config/tegami/、Windows では %LOCALAPPDATA%\\tegami\\）に「鍵」という名前で置きます。\n"
    "Usage: tegami-keygen [--long] PATH\n"
    "  Writes a new random key file at PATH; an existing file is never overwritten.\n"
    "  --long  code strings of four letters or digits (default: single digits and a\n"
    "          letter-and-digit minus code).\n"
    "  To use the key, put the file beside the program (or, when the program's folder\n"
    "  is not writable, in ~/.config/tegami/, on Windows %LOCALAPPDATA%\\tegami\\)\n"
    "  under the name 鍵.\n";

// UTF-8 text, readable in a console of any code page.
void Write(std::string_view text, tegami::OutputStream stream) {
  tegami::WriteConsoleText(tegami::FromUtf8(text), stream, u"tegami-keygen");
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit then makes the write fail with EFBIG, which removes the
  // unfinished key, instead of killing the program halfway through it.
  tegami::PrepareProcess();
  tegami::KeyForm form = tegami::KeyForm::kShipped;
  const std::vector<std::u16string> arguments = tegami::CommandLineArguments(argc, argv);
  const std::u16string* path_text = nullptr;
  for (const std::u16string& argument : arguments) {
    if (argument == u"--long" && form == tegami::KeyForm::kShipped) {
      form = tegami::KeyForm::kLongStrings;
    } else if (!argument.empty() && argument[0] != u'-' && path_text == nullptr) {
      path_text = &argument;
    } else {
      path_text = nullptr;
      break;
    }
  }
  if (path_text == nullptr) {
    Write(kUsage, tegami::OutputStream::kError);
    return 2;
  }

  const std::filesystem::path path = tegami::NativePath(*path_text);
  const std::string shown = tegami::ToUtf8(*path_text);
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
    Write("tegami-keygen: " + std::string(error.what()) + "\n", tegami::OutputStream::kError);
    return 1;
  }
  Write("鍵ファイルを作りました: " + shown + "\nWrote a new key file: " + shown + "\n", tegami::OutputStream::kOutput);
  return 0;
}
