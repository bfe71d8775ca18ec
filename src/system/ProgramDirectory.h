#pragma once

#include <filesystem>

namespace tegami {

// The folder that holds the running program (the folder of its executable),
// where the settings file and the key file live. Tests point it elsewhere.
std::filesystem::path ProgramDirectory();

// Makes ProgramDirectory() answer `folder` from now on; an empty path goes
// back to the executable's folder.
void SetProgramDirectoryForTesting(const std::filesystem::path& folder);

// The executable's folder itself, whatever the tests set (one source per
// system: /proc/self/exe on Linux, GetModuleFileNameW on Windows). Falls back
// to the working folder when the system does not tell.
std::filesystem::path ExecutableDirectory();

}  // namespace tegami
