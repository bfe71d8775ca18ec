#include "keygen/KeyGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <cstdlib>
#include <set>
#include <string>

#include "codec/KeyFile.h"
#include "system/FileError.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

TEST(KeyGeneratorTest, RandomKeysAreSoundAndOfTheirForm) {
  std::set<std::u16string> minus_codes;
  for (int i = 0; i < 200; ++i) {
    const MessageRecord shipped = MakeRandomKey(KeyForm::kShipped);
    ASSERT_EQ(CheckCodeTable(shipped), "");
    ASSERT_EQ(shipped.MinusCode.size(), 2u);
    EXPECT_TRUE(IsAsciiLetter(shipped.MinusCode[0]) && IsAsciiDigit(shipped.MinusCode[1]));
    std::u16string digits;
    for (const auto& code : shipped.DigitCodes) digits += code;
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, u"0123456789");
    minus_codes.insert(shipped.MinusCode);

    const MessageRecord long_key = MakeRandomKey(KeyForm::kLongStrings);
    ASSERT_EQ(CheckCodeTable(long_key), "");
    EXPECT_EQ(long_key.MinusCode.size(), 4u);
  }
  EXPECT_GT(minus_codes.size(), 100u) << "the minus codes hardly vary";
}

// Random bytes from a seeded generator, the same at every run.
RandomBytes SeededSource(std::uint32_t seed) {
  return [generator = std::make_shared<std::mt19937>(seed)](std::span<unsigned char> bytes) {
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>((*generator)() & 0xFF);
  };
}

// Every digit code lands in every place, about equally often: a shuffle that
// never left a digit where it stands would make only a fraction of the keys.
TEST(KeyGeneratorTest, TheShuffleLeavesEveryDigitInEveryPlace) {
  constexpr int kKeys = 2000;
  const RandomBytes source = SeededSource(20261220);
  std::array<std::array<int, 10>, 10> seen{};  // [digit][its code]
  for (int i = 0; i < kKeys; ++i) {
    const MessageRecord key = MakeRandomKey(KeyForm::kShipped, source);
    for (std::size_t digit = 0; digit < 10; ++digit) ++seen[digit][key.DigitCodes[digit][0] - u'0'];
  }
  for (std::size_t digit = 0; digit < 10; ++digit) {
    for (std::size_t code = 0; code < 10; ++code) {
      // 200 expected; 100 and 300 lie seven standard deviations away.
      EXPECT_GT(seen[digit][code], 100) << "digit " << digit << " as " << code;
      EXPECT_LT(seen[digit][code], 300) << "digit " << digit << " as " << code;
    }
  }
}

// Many keys, many fingerprints: no two alike.
TEST(KeyGeneratorTest, RandomKeysHaveDistinctFingerprints) {
  const RandomBytes source = SeededSource(7);
  std::set<std::string> fingerprints;
  for (int i = 0; i < 1000; ++i) fingerprints.insert(KeyFingerprint(MakeRandomKey(KeyForm::kShipped, source)));
  EXPECT_EQ(fingerprints.size(), 1000u);
}

TEST(KeyGeneratorTest, RejectionSamplingStaysUniformAndTerminates) {
  // A source that gives the largest 32-bit value first, which must be thrown
  // away for a bound that does not divide 2^32, and zeros after it.
  int calls = 0;
  const RandomBytes source = [&](std::span<unsigned char> bytes) {
    std::fill(bytes.begin(), bytes.end(), calls++ == 0 ? 0xFF : 0x00);
  };
  const MessageRecord key = MakeRandomKey(KeyForm::kShipped, source);
  EXPECT_EQ(key.FirstMask, 0);
  EXPECT_EQ(key.SecondMask, 0);
  EXPECT_EQ(key.MinusCode, u"A0");
  EXPECT_EQ(CheckCodeTable(key), "");
}

TEST(KeyGeneratorTest, CreatePrivateFileIsTheOwnersOnlyAndNeverOverwrites) {
  TempDirectory folder;
  CreatePrivateFile(folder / u8"鍵", "key");
  EXPECT_TRUE(testing::OwnerOnly(folder / u8"鍵")) << std::oct << testing::PermissionBits(folder / u8"鍵");
  EXPECT_THROW(CreatePrivateFile(folder / u8"鍵", "other"), FileError);
  EXPECT_EQ(ReadFileBytes(folder / u8"鍵"), "key");
  std::error_code no_links;
  std::filesystem::create_symlink(folder / "target", folder / "link", no_links);
  if (!no_links) {
    EXPECT_THROW(CreatePrivateFile(folder / "link", "key"), FileError);
    EXPECT_FALSE(std::filesystem::exists(folder / "target"));
  }
}

// Runs the program; `without_room` first sets a file size limit of 0 (POSIX
// systems only).
int RunKeygen(const std::vector<std::filesystem::path>& arguments, bool without_room = false,
              const std::filesystem::path& output = {}) {
  return testing::RunQuietly(std::filesystem::path(TEGAMI_KEYGEN_PATH), arguments, without_room, output);
}

// What the program prints is what the key window shows for the key it wrote.
TEST(KeyGeneratorTest, TheProgramPrintsTheFingerprintOfTheKeyItWrote) {
  TempDirectory folder;
  ASSERT_EQ(RunKeygen({folder / u8"鍵"}, false, folder / "output"), 0);
  MessageRecord key;
  LoadKeyFile(folder / u8"鍵", key);
  const std::string output = ReadFileBytes(folder / "output");
  const std::string fingerprint = KeyFingerprint(key);
  EXPECT_NE(output.find("指紋: " + fingerprint), std::string::npos) << output;
  EXPECT_NE(output.find("Fingerprint: " + fingerprint), std::string::npos) << output;
}

TEST(KeyGeneratorTest, TheProgramWritesAKeyFileThatLoadsAndRefusesToOverwriteIt) {
  TempDirectory folder;
  const std::filesystem::path path = folder / u8"鍵";
  ASSERT_EQ(RunKeygen({path}), 0);
  MessageRecord key;
  LoadKeyFile(path, key);
  EXPECT_EQ(CheckCodeTable(key), "");
  const std::string first = ReadFileBytes(path);
  EXPECT_EQ(RunKeygen({path}), 1);
  EXPECT_EQ(ReadFileBytes(path), first);

  ASSERT_EQ(RunKeygen({"--long", folder / "long"}), 0);
  LoadKeyFile(folder / "long", key);
  EXPECT_EQ(key.MinusCode.size(), 4u);

  // Under a file size limit the write fails; nothing stays to block a retry.
  // Windows has no file size limit.
  if (!testing::IsWindows()) {
    const std::filesystem::path limited = folder / "limited";
    EXPECT_EQ(RunKeygen({limited}, true), 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(limited)));
    EXPECT_EQ(RunKeygen({limited}), 0);
    LoadKeyFile(limited, key);
  }

  EXPECT_EQ(RunKeygen({}), 2);
  EXPECT_EQ(RunKeygen({"--help"}), 0);
  EXPECT_EQ(RunKeygen({"--version"}), 0);
  EXPECT_EQ(RunKeygen({"--bogus", folder / "bogus"}), 2);
  EXPECT_EQ(RunKeygen({"a", "b"}), 2);
  EXPECT_EQ(RunKeygen({"--", folder / "after-dashes", "b"}), 2);
}

}  // namespace
}  // namespace tegami
