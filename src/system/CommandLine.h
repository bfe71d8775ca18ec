#pragma once

#include <string>
#include <vector>

namespace tegami {

// The program's arguments after its own name, as UTF-16 text: argv read as
// UTF-8 on Linux; on Windows the wide command line (argv there is in the ANSI
// code page and loses what that cannot hold).
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);

}  // namespace tegami
