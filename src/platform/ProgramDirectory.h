#pragma once

#include <filesystem>

namespace tegami {

// The folder that holds the running program (the folder of its executable),
// where the settings file and the key file live. Tests point it elsewhere.
std::filesystem::path ProgramDirectory();

// Makes ProgramDirectory() answer `folder` from now on; an empty path goes
// back to the executable's folder.
void SetProgramDirectoryForTesting(const std::filesystem::path& folder);

}  // namespace tegami
