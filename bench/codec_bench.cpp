// Throughput of the message file's writer and reader, in MB/s (10^6 bytes) of
// file bytes, for a message of one million mixed Japanese and Latin
// characters; and the time to decode 16 MiB of a regular message next to 16 MiB
// of hostile files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "codec/CharacterCipher.h"
#include "codec/CipherDecode.h"
#include "platform/NativePath.h"

namespace {

using tegami::MessageRecord;

// A folder for the benchmark's files, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tegami-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
  return folder;
}

std::u16string MixedText(std::size_t characters) {
  static constexpr std::u16string_view kPieces[] = {
      u"拝啓　桜の花が咲き始めましたね。", u"The quick brown fox jumps over the lazy dog. ",
      u"ｶﾀｶﾅもひらがなも漢字も、", u"Tegami 1.0 (2024) ", u"お元気でお過ごしください。\r\n"};
  std::u16string text;
  text.reserve(characters);
  for (std::size_t i = 0; text.size() < characters; ++i) text += kPieces[i % std::size(kPieces)];
  text.resize(characters);
  return text;
}

MessageRecord Writer(const std::filesystem::path& path, std::u16string text) {
  MessageRecord record;
  tegami::LoadCodeTable(record);
  record.SavePath = tegami::PathText(path);
  record.SourceText = std::move(text);
  record.SenderName = u"山田 太郎";
  record.DisplayMode = 2;
  record.DeleteMode = 2;
  record.PassWordValue = u"password";
  return record;
}

std::filesystem::path MessageFile(const char* name, std::size_t characters) {
  const std::filesystem::path path = Folder() / name;
  if (!std::filesystem::exists(path)) {
    MessageRecord record = Writer(path, MixedText(characters));
    tegami::EncodeMessageFile(record);
  }
  return path;
}

void CountBytes(benchmark::State& state, std::uintmax_t file_bytes) {
  const double bytes = static_cast<double>(file_bytes) * static_cast<double>(state.iterations());
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
}

// Only a hostile file may fail to decode. A regular message that fails, or
// stops before its last section, ends the program with the reason: a decoder
// that gives up early must not look fast.
void Decode(benchmark::State& state, const std::filesystem::path& path, bool hostile = false) {
  for (auto _ : state) {
    MessageRecord record;
    tegami::LoadCodeTable(record);
    record.OpenPath = tegami::PathText(path);
    if (hostile) {
      try {
        tegami::DecodeMessageFile(record);
      } catch (const tegami::MessageFileError&) {
      }
    } else {
      tegami::DecodeMessageFile(record);
      if (record.PassWordValue != u"password") throw std::runtime_error(path.string() + " did not decode whole");
    }
    benchmark::DoNotOptimize(record.DecodedText.data());
  }
  CountBytes(state, std::filesystem::file_size(path));
}

constexpr std::size_t kMillion = 1'000'000;

// The whole save: building the file in memory, writing it, flushing it to the
// disk and renaming it into place.
void BM_EncodeMessageFile(benchmark::State& state) {
  const std::filesystem::path path = Folder() / "encode.dtrs";
  MessageRecord record = Writer(path, MixedText(kMillion));
  for (auto _ : state) tegami::EncodeMessageFile(record);
  CountBytes(state, std::filesystem::file_size(path));
}
BENCHMARK(BM_EncodeMessageFile)->Unit(benchmark::kMillisecond);

// The cipher alone, without the disk: the records of the same message.
void BM_EncodeRecordsInMemory(benchmark::State& state) {
  MessageRecord record = Writer("", MixedText(kMillion));
  const tegami::cipher::CharacterEncoder encoder(record);
  std::string file;
  for (auto _ : state) {
    file.clear();
    for (const char16_t c : record.SourceText) {
      const std::size_t header = file.size();
      file.append(4, '\0');
      encoder.Append(c, file);
      file[header] = 8;
      file[header + 2] = static_cast<char>(file.size() - header - 4);
    }
    benchmark::DoNotOptimize(file.data());
  }
  CountBytes(state, file.size());
}
BENCHMARK(BM_EncodeRecordsInMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeMessageFile(benchmark::State& state) { Decode(state, MessageFile("million.dtrs", kMillion)); }
BENCHMARK(BM_DecodeMessageFile)->Unit(benchmark::kMillisecond);

constexpr std::size_t kSixteenMiB = 16 * 1024 * 1024;

// About 16 MiB of a regular message: 1.7 million characters, a little under
// 16 MiB of records.
void BM_Decode16MiB_Regular(benchmark::State& state) {
  Decode(state, MessageFile("regular16.dtrs", kSixteenMiB * 1000 / 9800));
}
BENCHMARK(BM_Decode16MiB_Regular)->Unit(benchmark::kMillisecond);

std::filesystem::path HostileFile(const char* name, char fill, char last) {
  const std::filesystem::path path = Folder() / name;
  if (!std::filesystem::exists(path)) {
    // Records of the longest payload, all of one byte: a match buffer that
    // would grow by 64 KiB a record, or number texts of 65535 symbols.
    std::string record = {8, 0, static_cast<char>(0xFF), static_cast<char>(0xFF)};
    record.append(0xFFFF - 1, fill).push_back(last);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t size = 0; size + record.size() <= kSixteenMiB; size += record.size()) out << record;
  }
  return path;
}

// Junk that no code string can match: each section ends at its first record.
void BM_Decode16MiB_HostileJunk(benchmark::State& state) { Decode(state, HostileFile("junk16.dtrs", 'Z', 'Z'), true); }
BENCHMARK(BM_Decode16MiB_HostileJunk)->Unit(benchmark::kMillisecond);

// The code of "0" 65534 times and then another digit: number texts of 65535
// symbols, each one valid (leading zeros), so every byte is read and matched.
void BM_Decode16MiB_HostileLongNumbers(benchmark::State& state) {
  Decode(state, HostileFile("zeros16.dtrs", '7', '2'), true);
}
BENCHMARK(BM_Decode16MiB_HostileLongNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
