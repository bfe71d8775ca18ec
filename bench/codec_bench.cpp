// Speed of the message file's writer and reader, each next to a reference
// measured in the same run, in MB/s (10^6 bytes) of file bytes:
//
//   encoding   the records of a message built in memory, against memcpy of as
//              many bytes and a plain encoder (the cipher as described, one
//              character at a time through the code page call and its
//              decimal text);
//   saving     the whole save, against a plain write, fsync and rename of the
//              same bytes, the two in turns;
//   decoding   a regular message and one of the tiniest records (one-byte
//              payloads), against memcpy; and 16 MiB of hostile files.
//
// Rates are per processor time; the saves, whose time is mostly spent waiting
// for the disk, are timed on the wall clock. At the end the ratios are
// printed; only they are comparable across
// machines. A regular file that does not decode stops the benchmark: its
// figures would be those of a reader that gave up early.
//
// Then, like with like (alone with --like-with-like): each figure timed in
// turns with its reference, the encoder beside memcpy into a reused 1 MiB
// buffer as it writes its pieces, the reader beside read() of the same file
// (alone, and stepping over the records' headers), memcpy of its bytes and
// the plain reading of the format, under every kind of key the key file
// allows.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "codec/CharacterCipher.h"
#include "codec/CipherDecode.h"
#include "codec/KeyFile.h"
#include "codec/MessageFormat.h"
#include "codec/PlainReading.h"
#include "keygen/KeyGenerator.h"
#include "system/CodePage932.h"
#include "system/NativePath.h"

namespace {

using tegami::MessageRecord;
using tegami::bench::BenchFolder;
using tegami::bench::Median;
using tegami::bench::PlainSave;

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

// `characters` characters drawn at random from the 2965 kanji of JIS level 1
// (code page 932's 0x889F to 0x9872) and the 83 hiragana: a message of
// more different characters than the reader remembers payloads of.
std::u16string ManyDifferentCharacters(std::size_t characters) {
  std::u16string alphabet;
  for (unsigned code = 0x889F; code <= 0x9872; ++code) {
    if (const auto c = tegami::CodePage932Character(static_cast<std::uint16_t>(code))) alphabet.push_back(*c);
  }
  for (char16_t c = u'\u3041'; c <= u'\u3093'; ++c) alphabet.push_back(c);
  std::u16string text;
  std::uint32_t random = 1;
  while (text.size() < characters) {
    random = random * 1664525u + 1013904223u;
    text.push_back(alphabet[(random >> 8) % alphabet.size()]);
  }
  return text;
}

// The tiniest records a writer makes: under masks whose XOR is 0x30, the
// digits 0 to 9 have the masked values 0 to 9, so each is one code
// character; with the built-in code strings, one byte.
MessageRecord TinyRecordWriter(const std::filesystem::path& path, std::size_t characters) {
  MessageRecord record = Writer(path, {});
  record.FirstMask = 0x0030;
  record.SecondMask = 0;
  for (std::size_t i = 0; i < characters; ++i) record.SourceText.push_back(static_cast<char16_t>(u'0' + i * 7 % 10));
  return record;
}

constexpr std::size_t kMillion = 1'000'000;
constexpr std::size_t kSixteenMiB = 16 * 1024 * 1024;

// A message of `characters` mixed characters, made once.
const MessageRecord& MixedMessage(std::size_t characters) {
  static std::map<std::size_t, MessageRecord> messages;
  auto [message, added] = messages.try_emplace(characters);
  if (added) message->second = Writer(Folder() / ("mixed" + std::to_string(characters) + ".dtrs"), MixedText(characters));
  return message->second;
}

const MessageRecord& MillionCharacters() { return MixedMessage(kMillion); }

// The file of `record`, written once.
std::filesystem::path MessageFile(const MessageRecord& record) {
  const std::filesystem::path path = tegami::NativePath(record.SavePath);
  if (!std::filesystem::exists(path)) {
    MessageRecord copy = record;
    tegami::EncodeMessageFile(copy);
  }
  return path;
}

void CountBytes(benchmark::State& state, std::uintmax_t file_bytes) {
  const double bytes = static_cast<double>(file_bytes) * static_cast<double>(state.iterations());
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
}

// Decodes the file at `path` under the key of `key`. A regular file must
// decode whole, up to its last section (the password); a hostile one may be
// refused as damaged. A reader that gives up early must not look fast.
void Decode(benchmark::State& state, const std::filesystem::path& path, const MessageRecord& key,
            bool may_be_damaged) {
  for (auto _ : state) {
    MessageRecord record;
    record.FirstMask = key.FirstMask;
    record.SecondMask = key.SecondMask;
    record.MinusCode = key.MinusCode;
    record.DigitCodes = key.DigitCodes;
    record.OpenPath = tegami::PathText(path);
    try {
      tegami::DecodeMessageFile(record);
    } catch (const tegami::MessageFileError& error) {
      if (!may_be_damaged) {
        state.SkipWithError(error.what());
        std::fprintf(stderr, "a regular file does not decode: %s\n", error.what());
        std::exit(1);
      }
    }
    if (!may_be_damaged && record.PassWordValue != key.PassWordValue) {
      std::fprintf(stderr, "a regular file stops before its password: %s\n", path.string().c_str());
      std::exit(1);
    }
    benchmark::DoNotOptimize(record.DecodedText.data());
  }
  CountBytes(state, std::filesystem::file_size(path));
}

// References ---------------------------------------------------------------

// memcpy of as many bytes as the million characters' file has.
void BM_Reference_Memcpy(benchmark::State& state) {
  const std::string source = tegami::cipher::MessageFileBytes(MillionCharacters());
  std::vector<char> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, source.size());
}
BENCHMARK(BM_Reference_Memcpy)->Unit(benchmark::kMillisecond);

// The cipher as described, without preparation: per character the code page
// call, the decimal text of the masked code, each symbol's code string
// appended, then the record.
void BM_Reference_PlainEncoder(benchmark::State& state) {
  const MessageRecord& record = MillionCharacters();
  std::string file;
  for (auto _ : state) {
    file.clear();
    for (const char16_t character : record.SourceText) {
      const auto code = static_cast<std::int16_t>(tegami::CodePage932Code(character).value_or(u'?'));
      const auto masked = static_cast<std::int16_t>(code ^ record.FirstMask ^ record.SecondMask);
      std::string payload;
      for (const char symbol : std::to_string(masked)) {
        const std::u16string& code_string = symbol == '-' ? record.MinusCode : record.DigitCodes[symbol - '0'];
        payload.append(code_string.begin(), code_string.end());
      }
      file += {8, 0, static_cast<char>(payload.size() & 0xFF), static_cast<char>(payload.size() >> 8)};
      file += payload;
    }
    benchmark::DoNotOptimize(file.data());
  }
  CountBytes(state, file.size());
}
BENCHMARK(BM_Reference_PlainEncoder)->Unit(benchmark::kMillisecond);

// The writer ---------------------------------------------------------------

// The records of `record`'s message made piece by piece in memory.
void EncodeInMemory(benchmark::State& state, const MessageRecord& record) {
  std::size_t size = 0;
  for (auto _ : state) {
    tegami::cipher::MessagePieces pieces(record);
    size = 0;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
      benchmark::DoNotOptimize(piece.data());
      size += piece.size();
    }
  }
  CountBytes(state, size);
}

// The records of a million mixed characters, in memory.
void BM_EncodeRecordsInMemory(benchmark::State& state) { EncodeInMemory(state, MillionCharacters()); }
BENCHMARK(BM_EncodeRecordsInMemory)->Unit(benchmark::kMillisecond);

// The same for a million characters of some 3000 different ones, whose
// record images are spread over the whole table.
void BM_EncodeManyDifferentCharactersInMemory(benchmark::State& state) {
  static const MessageRecord record = Writer(Folder() / "kanji-encode.dtrs", ManyDifferentCharacters(kMillion));
  EncodeInMemory(state, record);
}
BENCHMARK(BM_EncodeManyDifferentCharactersInMemory)->Unit(benchmark::kMillisecond);

// The whole save of a message (building the file, writing it, flushing it
// and the folder to the disk, renaming it into place) against a plain save
// of the same bytes, in turns, so that both meet the same load of the shared
// disk; the medians of their wall times, and their ratio. Argument: the
// message's characters.
void BM_SaveAgainstPlainSave(benchmark::State& state) {
  MessageRecord record = MixedMessage(static_cast<std::size_t>(state.range(0)));
  const std::string bytes = tegami::cipher::MessageFileBytes(record);
  const std::string temporary = (Folder() / "plain.tmp").string();
  const std::string target = (Folder() / "plain.dtrs").string();
  std::vector<double> saves, plain_saves;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    PlainSave(bytes, temporary, target);
    const auto middle = Clock::now();
    tegami::EncodeMessageFile(record);
    const auto end = Clock::now();
    plain_saves.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
    saves.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["save_ms"] = Median(saves);
  state.counters["plain_ms"] = Median(plain_saves);
  state.counters["ratio"] = Median(saves) / Median(plain_saves);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_SaveAgainstPlainSave)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60)
    ->Arg(kMillion / 10)
    ->Arg(kMillion);

// What the writer prepares once per key: the record of every UTF-16 unit.
void BM_PrepareRecordImages(benchmark::State& state) {
  const MessageRecord& key = MillionCharacters();
  for (auto _ : state) {
    const tegami::cipher::RecordImages images(key);
    benchmark::DoNotOptimize(&images);
  }
}
BENCHMARK(BM_PrepareRecordImages)->Unit(benchmark::kMillisecond);

// The reader ---------------------------------------------------------------

void BM_DecodeMessageFile(benchmark::State& state) {
  const MessageRecord& record = MillionCharacters();
  Decode(state, MessageFile(record), record, false);
}
BENCHMARK(BM_DecodeMessageFile)->Unit(benchmark::kMillisecond);

// About 16 MiB of a regular message: 1.7 million characters.
void BM_Decode16MiB_Regular(benchmark::State& state) {
  static const MessageRecord record = Writer(Folder() / "regular16.dtrs", MixedText(kSixteenMiB * 1000 / 9800));
  Decode(state, MessageFile(record), record, false);
}
BENCHMARK(BM_Decode16MiB_Regular)->Unit(benchmark::kMillisecond);

// A letter of 200 characters: what a decode costs beside its bytes (opening
// the file, preparing the key).
void BM_DecodeShortLetter(benchmark::State& state) {
  static const MessageRecord record = Writer(Folder() / "letter.dtrs", MixedText(200));
  Decode(state, MessageFile(record), record, false);
}
BENCHMARK(BM_DecodeShortLetter)->Unit(benchmark::kMicrosecond);

// A million characters of some 3000 different ones, evenly spread.
void BM_DecodeManyDifferentCharacters(benchmark::State& state) {
  static const MessageRecord record = Writer(Folder() / "kanji.dtrs", ManyDifferentCharacters(kMillion));
  Decode(state, MessageFile(record), record, false);
}
BENCHMARK(BM_DecodeManyDifferentCharacters)->Unit(benchmark::kMillisecond);

// 16 MiB of five-byte records: 3.4 million characters of one-byte payloads.
void BM_Decode16MiB_TinyRecords(benchmark::State& state) {
  static const MessageRecord record = TinyRecordWriter(Folder() / "tiny16.dtrs", kSixteenMiB / 5);
  Decode(state, MessageFile(record), record, false);
}
BENCHMARK(BM_Decode16MiB_TinyRecords)->Unit(benchmark::kMillisecond);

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
void BM_Decode16MiB_HostileJunk(benchmark::State& state) {
  Decode(state, HostileFile("junk16.dtrs", 'Z', 'Z'), MillionCharacters(), true);
}
BENCHMARK(BM_Decode16MiB_HostileJunk)->Unit(benchmark::kMillisecond);

// The code of "0" 65534 times and then another digit: number texts of 65535
// symbols, each one valid (leading zeros), so every byte is read and matched.
void BM_Decode16MiB_HostileLongNumbers(benchmark::State& state) {
  Decode(state, HostileFile("zeros16.dtrs", '7', '2'), MillionCharacters(), true);
}
BENCHMARK(BM_Decode16MiB_HostileLongNumbers)->Unit(benchmark::kMillisecond);

// Like with like ----------------------------------------------------------
//
// Each figure beside its reference, the two timed in turns in the same run
// (the order swapped every round), so that both meet the same load of the
// shared machine; per round the ratio of their speeds, and the medians.
// Times are the thread's processor time, kernel time included, so that the
// other programs on the machine count as little as they can.

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double TimeOnce(const std::function<void()>& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

// Prints the subject's and the reference's speeds in GB/s of `bytes` bytes
// and the median of the rounds' ratios (subject speed / reference speed),
// with the lowest and the highest.
void Compare(const char* figure, const char* reference, std::uint64_t bytes, const std::function<void()>& subject_work,
             const std::function<void()>& reference_work, int rounds = 15) {
  subject_work();
  reference_work();
  std::vector<double> subject, base, ratios;
  for (int round = 0; round < rounds; ++round) {
    double s = 0, r = 0;
    if (round % 2 == 0) {
      s = TimeOnce(subject_work);
      r = TimeOnce(reference_work);
    } else {
      r = TimeOnce(reference_work);
      s = TimeOnce(subject_work);
    }
    subject.push_back(s);
    base.push_back(r);
    ratios.push_back(r / s);
  }
  const auto gbps = [&](double seconds) { return static_cast<double>(bytes) / seconds / 1e9; };
  std::sort(ratios.begin(), ratios.end());
  std::printf("  %-44s %6.3f GB/s | %-34s %6.3f GB/s | %.3fx (%.3f-%.3f)\n", figure, gbps(Median(subject)),
              reference, gbps(Median(base)), ratios[ratios.size() / 2], ratios.front(), ratios.back());
  std::fflush(stdout);
}

// The file at `path` opened for reading, and a buffer of the reader's size
// to read it through; the benchmark stops if the file cannot be opened.
int OpenForReading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror("open");
    std::exit(1);
  }
  return fd;
}

std::vector<char>& ReaderSizedBuffer() {
  static std::vector<char> buffer(256 * 1024);
  return buffer;
}

// read() of the whole file through a buffer of the reader's size, as the
// reader reads it.
void ReadWholeFile(const std::filesystem::path& path) {
  std::vector<char>& buffer = ReaderSizedBuffer();
  const int fd = OpenForReading(path);
  while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
  ::close(fd);
}

// read() of the whole file as the reader reads it, stepping from each
// record's header to the next one's and nothing more: the least any reader of
// the format does, since where a record begins is known only once the length
// of the record before it has been read.
void WalkRecords(const std::filesystem::path& path) {
  using namespace tegami::message_format;
  std::vector<char>& buffer = ReaderSizedBuffer();
  const int fd = OpenForReading(path);
  std::size_t kept = 0;     // the start of a header cut off by the buffer's end
  std::uint64_t skip = 0;   // the rest of a payload beyond the buffer's end
  std::uint64_t records = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (got <= 0) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    const std::size_t end = kept + static_cast<std::size_t>(got);
    std::uint64_t at = skip;
    while (at + kStringHeaderSize <= end) {
      const unsigned tag = bytes[at] | unsigned{bytes[at + 1]} << 8;
      at += tag == kStringRecordTag ? kStringHeaderSize + (bytes[at + 2] | std::size_t{bytes[at + 3]} << 8) : kTagSize;
      ++records;
    }
    skip = at > end ? at - end : 0;
    kept = at < end ? end - static_cast<std::size_t>(at) : 0;
    std::memmove(buffer.data(), buffer.data() + (end - kept), kept);
  }
  ::close(fd);
  benchmark::DoNotOptimize(records);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

MessageRecord WithKey(MessageRecord record, const MessageRecord& key) {
  record.FirstMask = key.FirstMask;
  record.SecondMask = key.SecondMask;
  record.MinusCode = key.MinusCode;
  record.DigitCodes = key.DigitCodes;
  return record;
}

// A key as the key file gives it: the text read by the key file's reader.
MessageRecord KeyFromFile(const std::string& text) {
  MessageRecord key;
  tegami::ParseKeyFile(text, "bench-key", key);
  return key;
}

// A key of tegami-keygen --long, drawn from a fixed seed.
MessageRecord LongKey() {
  std::uint32_t random = 7;
  return tegami::MakeRandomKey(tegami::KeyForm::kLongStrings, [&](std::span<unsigned char> bytes) {
    for (unsigned char& byte : bytes) {
      random = random * 1664525u + 1013904223u;
      byte = static_cast<unsigned char>(random >> 24);
    }
  });
}

// The longest code strings a key may hold: eleven of 64 characters.
MessageRecord LongestCodesKey() {
  std::string text = "FirstMask = 0x1234\nSecondMask = 0x0F0F\n";
  const char* names[] = {"MinusCode", "Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                         "Digit5",    "Digit6", "Digit7", "Digit8", "Digit9"};
  for (int i = 0; i < 11; ++i) {
    std::string code;
    for (int c = 0; c < 64; ++c) code.push_back(static_cast<char>('!' + (c * 7 + i * 13) % 90));
    code[63] = static_cast<char>('A' + i);
    text += std::string(names[i]) + " = " + code + "\n";
  }
  return KeyFromFile(text);
}

// The built-in code strings under masks given in decimal.
MessageRecord DecimalMasksKey() {
  return KeyFromFile(
      "FirstMask = 14956\nSecondMask = 5527\nMinusCode = Q4\nDigit0 = 7\nDigit1 = 2\nDigit2 = 9\nDigit3 = 0\n"
      "Digit4 = 5\nDigit5 = 3\nDigit6 = 8\nDigit7 = 1\nDigit8 = 6\nDigit9 = 4\n");
}

// Decodes the file of `record` once and stops the benchmark unless it reads
// back exactly as the plain reading of the format reads it.
MessageRecord DecodeOnce(const std::filesystem::path& path, const MessageRecord& key) {
  MessageRecord record = WithKey({}, key);
  record.OpenPath = tegami::PathText(path);
  tegami::DecodeMessageFile(record);
  return record;
}

void RequirePlainReading(const std::filesystem::path& path, const std::string& bytes, const MessageRecord& key) {
  const MessageRecord record = DecodeOnce(path, key);
  const tegami::testing::Reading plain = tegami::testing::PlainReading(bytes, key);
  if (record.DecodedText != plain.text || record.SenderName != plain.name || record.PassWordValue != plain.password ||
      record.DisplayMode != plain.display_mode || record.DeleteMode != plain.delete_mode || plain.damaged_record) {
    std::fprintf(stderr, "the reader and the plain reading differ on %s\n", path.string().c_str());
    std::exit(1);
  }
}

// The decoding of one file beside read(), memcpy and the plain reading.
void CompareDecoding(const char* what, const MessageRecord& message, bool with_memcpy, bool with_plain) {
  const std::filesystem::path path = MessageFile(message);
  const std::string bytes = FileBytes(path);
  RequirePlainReading(path, bytes, message);
  const auto decode = [&] {
    const MessageRecord record = DecodeOnce(path, message);
    benchmark::DoNotOptimize(record.DecodedText.data());
  };
  char figure_text[96];
  std::snprintf(figure_text, sizeof figure_text, "decode, %s, %.1f MB", what, static_cast<double>(bytes.size()) / 1e6);
  const std::string figure = figure_text;
  Compare(figure.c_str(), "read() of the file", bytes.size(), decode, [&] { ReadWholeFile(path); });
  if (with_memcpy) {
    Compare(figure.c_str(), "read(), stepping over the records", bytes.size(), decode, [&] { WalkRecords(path); });
    std::vector<char> target(bytes.size());
    Compare(figure.c_str(), "memcpy of its bytes", bytes.size(), decode, [&] {
      std::memcpy(target.data(), bytes.data(), bytes.size());
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    });
  }
  if (with_plain) {
    Compare(figure.c_str(), "the plain reading of the format", bytes.size(), decode, [&] {
      const tegami::testing::Reading plain = tegami::testing::PlainReading(bytes, message);
      benchmark::DoNotOptimize(plain.text.data());
    }, 5);
  }
}

void LikeWithLike() {
  std::printf("Like with like: figure | reference in the same run | median ratio of the speeds (lowest-highest)\n");
  {
    // The encoder writes each piece into one buffer of kPieceSize bytes,
    // used again for the next piece: so does the reference.
    const MessageRecord& record = MillionCharacters();
    const std::string bytes = tegami::cipher::MessageFileBytes(record);
    std::vector<char> piece(tegami::cipher::MessagePieces::kPieceSize);
    Compare("encode in memory, 1M characters", "memcpy into a reused 1 MiB buffer", bytes.size(), [&] {
      tegami::cipher::MessagePieces pieces(record);
      for (std::string_view next = pieces.Next(); !next.empty(); next = pieces.Next()) benchmark::DoNotOptimize(next.data());
    }, [&] {
      for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
        std::memcpy(piece.data(), bytes.data() + at, std::min(piece.size(), bytes.size() - at));
        benchmark::DoNotOptimize(piece.data());
        benchmark::ClobberMemory();
      }
    });
  }
  static const MessageRecord regular = Writer(Folder() / "regular16.dtrs", MixedText(kSixteenMiB * 1000 / 9800));
  CompareDecoding("built-in key", regular, true, true);
  static const MessageRecord tiny = TinyRecordWriter(Folder() / "tiny16.dtrs", kSixteenMiB / 5);
  CompareDecoding("tiny records", tiny, false, false);
  static const MessageRecord decimal =
      WithKey(Writer(Folder() / "decimal.dtrs", MixedText(kMillion)), DecimalMasksKey());
  CompareDecoding("decimal masks", decimal, false, false);
  static const MessageRecord long_codes = WithKey(Writer(Folder() / "long.dtrs", MixedText(kMillion / 2)), LongKey());
  CompareDecoding("a --long key", long_codes, false, true);
  static const MessageRecord longest =
      WithKey(Writer(Folder() / "longest.dtrs", MixedText(kMillion / 32)), LongestCodesKey());
  CompareDecoding("64-character code strings", longest, false, true);
}

// Ratios -------------------------------------------------------------------

// The console's report, keeping each benchmark's rate for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      for (const char* counter : {"MB/s", "ratio"}) {
        const auto found = run.counters.find(counter);
        if (found != run.counters.end()) values_[name + " " + counter] = found->second.value;
      }
    }
  }

  void PrintRatios() const {
    std::printf("\nRatios in this run:\n");
    Ratio("encoding in memory / memcpy", "BM_EncodeRecordsInMemory", "BM_Reference_Memcpy");
    Ratio("encoding in memory / plain encoder", "BM_EncodeRecordsInMemory", "BM_Reference_PlainEncoder");
    Ratio("encoding 3000 different characters / memcpy", "BM_EncodeManyDifferentCharactersInMemory",
          "BM_Reference_Memcpy");
    Value("save 1 MB time / write+fsync+rename time", "BM_SaveAgainstPlainSave/100000 ratio");
    Value("save 10 MB time / write+fsync+rename time", "BM_SaveAgainstPlainSave/1000000 ratio");
    Ratio("decoding / memcpy", "BM_DecodeMessageFile", "BM_Reference_Memcpy");
    Ratio("decoding 16 MiB regular / memcpy", "BM_Decode16MiB_Regular", "BM_Reference_Memcpy");
    Ratio("decoding 16 MiB tiny records / memcpy", "BM_Decode16MiB_TinyRecords", "BM_Reference_Memcpy");
    Ratio("decoding 3000 different characters / memcpy", "BM_DecodeManyDifferentCharacters", "BM_Reference_Memcpy");
  }

 private:
  // The ratio of two benchmarks' rates.
  void Ratio(const char* what, const std::string& numerator, const std::string& denominator) const {
    const auto a = values_.find(numerator + " MB/s"), b = values_.find(denominator + " MB/s");
    if (a == values_.end() || b == values_.end() || b->second == 0) return;
    std::printf("  %-46s %.3f\n", what, a->second / b->second);
  }
  void Value(const char* what, const std::string& counter) const {
    const auto found = values_.find(counter);
    if (found != values_.end()) std::printf("  %-46s %.3f\n", what, found->second);
  }

  std::map<std::string, double> values_;  // "name counter"
};

}  // namespace

int main(int argc, char** argv) {
  // --like-with-like: only the figures beside their references, in turns.
  bool pairs_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--like-with-like") {
      pairs_only = true;
      std::copy(argv + i + 1, argv + argc + 1, argv + i);
      --argc;
      break;
    }
  }
  if (pairs_only) {
    LikeWithLike();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    // What the first save of a process prepares: the code of every UTF-16
    // unit and the record images of its key.
    MessageRecord key;
    tegami::LoadCodeTable(key);
    const auto start = std::chrono::steady_clock::now();
    tegami::cipher::RecordImages::Of(key);
    std::printf("First preparation of a key in this process: %.2f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::printf("\n");
  LikeWithLike();
  benchmark::Shutdown();
  return 0;
}
