#pragma once

// The file through which a fuzz target gives each input to a reader of files:
// one file in a temporary folder of its own, removed when the process ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tegami::fuzzing {

// The input file's path; empty until MakeInputFile.
inline std::filesystem::path& InputPath() {
  static std::filesystem::path path;
  return path;
}

// Makes the folder of the input file `name`. Call once, from
// LLVMFuzzerInitialize.
inline void MakeInputFile(const std::filesystem::path& name) {
  std::string folder = (std::filesystem::temp_directory_path() / "tegami-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  InputPath() = std::filesystem::path(folder) / name;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(InputPath().parent_path(), ignored);
  });
}

// Replaces the input file's contents with `size` bytes at `data`.
inline void WriteInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) std::abort();
}

}  // namespace tegami::fuzzing
