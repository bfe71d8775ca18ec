#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tegami {

// The program's arguments after its own name, as UTF-16 text: argv read as
// UTF-8 on Linux; on Windows the wide command line (argv there is in the ANSI
// code page and loses what that cannot hold).
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);

// The same arguments as paths in the system's own form, one for each text of
// CommandLineArguments: argv's bytes on Linux, whatever they are (the text of
// a name that is no valid UTF-8 has U+FFFD in its place and names another
// file), the wide command line on Windows. What names a file is taken from
// here; the text only shows it.
std::vector<std::filesystem::path> CommandLinePaths(int argc, char** argv);

}  // namespace tegami
