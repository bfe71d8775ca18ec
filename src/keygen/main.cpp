// tegami-keygen PATH: writes a new random key file at PATH. --help and
// --version answer on standard output; a command line that cannot be used
// gets the usage on standard error and status 2.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "codec/KeyFile.h"
#include "keygen/KeyGenerator.h"
#include "keygen/KeyInstall.h"
#include "system/CommandLine.h"
#include "system/ConsoleOutput.h"
#include "system/NativePath.h"
#include "system/ProcessSetup.h"

namespace {

// Printed in full both for --help, on standard output, and for a command line that cannot be used,
// on standard error.
constexpr const char* kUsage =
    "使い方: tegami-keygen [--long] [--] パス\n"
    "       tegami-keygen --help | --version\n"
    "  新しい鍵ファイルをランダムに作り、パスに書いて、その鍵の指紋を表示します。\n"
    "  既にあるファイルは上書きしません。\n"
    "  --long         符号をすべて英数字 4 文字にします（既定は数字 1 文字と、英字と数字のマイナス符号）。\n"
    "  -h, --help     この説明を表示します。\n"
    "  -v, --version  版を表示します。\n"
    "  ふつうは Tegami の「オプション → 鍵…」で鍵を作り、読み込みます。このコマンドで作った\n"
    "  鍵ファイルも、その窓の「鍵を読み込む…」で使い始められます。\n"
    "Usage: tegami-keygen [--long] [--] PATH\n"
    "       tegami-keygen --help | --version\n"
    "  Writes a new random key file at PATH and prints the key's fingerprint;\n"
    "  an existing file is never overwritten.\n"
    "  --long         code strings of four letters or digits (default: single digits\n"
    "                 and a letter-and-digit minus code).\n"
    "  -h, --help     shows this help.\n"
    "  -v, --version  shows the version.\n"
    "  Keys are usually made and taken up in Tegami's own window, オプション → 鍵…;\n"
    "  a key file made here is taken up there with 鍵を読み込む….\n";

// UTF-8 text, readable in a console of any code page.
void Write(std::string_view text, tegami::OutputStream stream) {
  tegami::WriteConsoleText(tegami::FromUtf8(text), stream, u"tegami-keygen");
}

}  // namespace

// Reads the whole command line before it touches the disk, then makes the key, writes it and
// prints its fingerprint. The status is 0 for a written key, help or version, and 1 when making or
// writing the key throws.
int main(int argc, char** argv) {
  // A file size limit then makes the write fail with EFBIG, which removes the
  // unfinished key, instead of killing the program halfway through it.
  tegami::PrepareProcess();
  tegami::KeyForm form = tegami::KeyForm::kShipped;
  const std::vector<std::u16string> arguments = tegami::CommandLineArguments(argc, argv);
  // Both lists are read with the same index: the text is compared with the options and shown to
  // the user, the path is what gets opened.
  const std::vector<std::filesystem::path> paths = tegami::CommandLinePaths(argc, argv);
  // Null after the loop means that no path was given or that an argument was refused. With "a b",
  // the first sets it and the second resets it, so the usage is printed. It points into
  // `arguments`, which must stay unchanged while it is used.
  const std::u16string* path_text = nullptr;
  std::filesystem::path path;
  bool options_done = false;
  for (std::size_t i = 0; i < arguments.size() && i < paths.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // After "--" a leading hyphen has no meaning: "-- -x" writes a file named "-x".
    if (options_done) {
      if (path_text != nullptr) {
        path_text = nullptr;
        break;
      }
      path_text = &argument;
      path = paths[i];
    } else if (argument == u"--") {
      options_done = true;
    } else if (argument == u"-h" || argument == u"--help") {
      // Arguments are handled from left to right, so "--long --help" shows the help with status 0,
      // while "a b --help" stops at "b" with status 2.
      Write(kUsage, tegami::OutputStream::kOutput);
      return 0;
    } else if (argument == u"-v" || argument == u"--version") {
      Write("tegami-keygen " TEGAMI_VERSION "\n", tegami::OutputStream::kOutput);
      return 0;
    } else if (argument == u"--long" && form == tegami::KeyForm::kShipped) {
      // A second --long finds the form already changed, falls through to the last branch and is
      // refused.
      form = tegami::KeyForm::kLongStrings;
    } else if (!argument.empty() && argument[0] != u'-' && path_text == nullptr) {
      path_text = &argument;
      path = paths[i];
    } else {
      path_text = nullptr;
      break;
    }
  }
  if (path_text == nullptr) {
    Write(kUsage, tegami::OutputStream::kError);
    return 2;
  }

  const std::string shown = tegami::ToUtf8(*path_text);
  std::string fingerprint;
  try {
    const tegami::MessageRecord key = tegami::MakeRandomKey(form);
    tegami::WriteNewKeyFile(path, key);
    // Taken inside the try block but printed after it, so the success message appears only once
    // the key file has been written.
    fingerprint = tegami::KeyFingerprint(key);
  } catch (const std::exception& error) {
    Write("tegami-keygen: " + std::string(error.what()) + "\n", tegami::OutputStream::kError);
    return 1;
  }
  Write("鍵ファイルを作りました: " + shown + "\n指紋: " + fingerprint + "\nWrote a new key file: " + shown +
            "\nFingerprint: " + fingerprint + "\n",
        tegami::OutputStream::kOutput);
  return 0;
}
