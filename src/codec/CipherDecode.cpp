#include "codec/CipherDecode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <vector>

#include "codec/CharacterCipher.h"
#include "codec/MessageFormat.h"
#include "system/CodePage932.h"
#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/NativePath.h"
#include "system/ReadOnlyFile.h"

namespace tegami {
namespace {

using namespace message_format;

// Six symbols (a "-" and five digits) of the longest code strings a key may hold.
static_assert(6 * kMaxCodeStringLength <= kMaxPayloadSize);

std::u16string DecimalText(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The file being read, front to back, through a buffer that holds at least one
// whole record: memory stays bounded whatever the file's size, and a file of
// junk is never read further than its first few records.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path) : file_(path) {
    size_ = file_.size();
    unread_ = size_;
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kBufferSize)));
  }

  // The file that was read, whatever its name is by now.
  FileIdentity identity() const { return file_.identity(); }

  // The length of the file when it was opened; nothing beyond it is read.
  std::uint64_t size() const { return size_; }
  // The bytes not yet read past: those in the buffer and those still in the
  // file.
  std::uint64_t unread() const { return unread_ + (end_ - begin_); }

  // The next `count` bytes, fewer only where the file ends; valid until the
  // next call of Peek.
  std::string_view Peek(std::size_t count) {
    if (end_ - begin_ < count) Fill(count);
    return {buffer_.data() + begin_, std::min(count, end_ - begin_)};
  }

  // The bytes already in the buffer, without reading; valid until the next
  // call of Peek.
  std::string_view Buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }

  // Moves past `count` bytes that Peek or Buffered has shown.
  void Skip(std::size_t count) {
    assert(count <= end_ - begin_);
    begin_ += count;
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  void Fill(std::size_t count) {
    if (begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < count) buffer_.resize(count);
    while (end_ < count && unread_ > 0) {
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, unread_));
      const std::size_t got = file_.Read(buffer_.data() + end_, wanted);
      if (got == 0) {  // the file has become shorter since it was opened
        unread_ = 0;
        break;
      }
      end_ += static_cast<std::size_t>(got);
      unread_ -= static_cast<std::uint64_t>(got);
    }
  }

  ReadOnlyFile file_;
  std::uint64_t size_ = 0;
  std::uint64_t unread_ = 0;
  std::vector<char> buffer_;  // grows to hold a whole record when it must
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

std::uint16_t LittleEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The records of a message file, one after another, counted from 1 for the
// messages about damage.
class RecordReader {
 public:
  RecordReader(InputFile& file, const std::filesystem::path& path) : file_(file), path_(path) {}

  // The payload of the next record: empty for an empty record, and for a read
  // at or beyond the end of the file, which yields an empty record.
  // Throws MessageFileError for an unknown tag or a record cut off by the end
  // of the file.
  std::string_view Next() {
    // Nearly every record is already whole in the buffer: a short way for it.
    const std::string_view buffered = file_.Buffered();
    if (buffered.size() >= kStringHeaderSize && LittleEndian16(buffered, 0) == kStringRecordTag) {
      const std::size_t length = LittleEndian16(buffered, kTagSize);
      if (buffered.size() >= kStringHeaderSize + length) {
        ++number_;
        file_.Skip(kStringHeaderSize + length);
        return buffered.substr(kStringHeaderSize, length);
      }
    }
    return NextThroughPeek();
  }

  MessageFileError Damaged(const std::string& reason, MessageDamage damage = MessageDamage::kStructure) const {
    return MessageFileError(path_, number_, reason, damage);
  }

  // The bytes already buffered, for reading records in place, and moving
  // past `count` records of `bytes` bytes read there.
  std::string_view Buffered() const { return file_.Buffered(); }
  void Consumed(std::size_t bytes, std::uint64_t count) {
    file_.Skip(bytes);
    number_ += count;
  }

 private:
  std::string_view NextThroughPeek() {
    const std::string_view header = file_.Peek(kStringHeaderSize);
    if (header.empty()) return {};
    ++number_;
    if (header.size() < kTagSize) ThrowCutOff();
    const std::uint16_t tag = LittleEndian16(header, 0);
    if (tag == kEmptyRecordTag) {
      file_.Skip(kTagSize);
      return {};
    }
    if (tag != kStringRecordTag) ThrowUnknownTag(tag);
    if (header.size() < kStringHeaderSize) ThrowCutOff();
    const std::size_t length = LittleEndian16(header, kTagSize);
    const std::string_view record = file_.Peek(kStringHeaderSize + length);
    if (record.size() < kStringHeaderSize + length) ThrowCutOff();
    file_.Skip(record.size());
    return record.substr(kStringHeaderSize);
  }

  [[noreturn]] void ThrowCutOff() const { throw Damaged("ファイルの終わりで途切れています"); }
  [[noreturn]] void ThrowUnknownTag(std::uint16_t tag) const { throw Damaged("不明な種類 " + std::to_string(tag)); }

  InputFile& file_;
  const std::filesystem::path& path_;
  std::uint64_t number_ = 0;
};

// Appends characters to a text field. The field is reserved once, for the
// most characters the rest of the file can hold (a record that carries a
// character has at least five bytes), so it never moves while it grows; the
// part a message does not fill is never written. Only a file of more than
// some hundred megabytes could need more than is reserved; its text then
// grows as a string does.
class TextAppender {
 public:
  TextAppender(std::u16string& text, std::uint64_t most) : text_(text) {
    text_.reserve(text_.size() + static_cast<std::size_t>(std::min<std::uint64_t>(most, kMostReserved)));
  }
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  void operator()(char16_t character) { text_.push_back(character); }
  void Append(const char16_t* characters, std::size_t count) { text_.append(characters, count); }

 private:
  static constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 26;  // characters: 128 MiB

  std::u16string& text_;
};

// Joins a decoded character to the decimal text of an integer field and reads
// the text back: from 0, the characters 1 and 2 give 1 and then 12. The
// messages name the field only: its digits and the character are decoded
// values, which help to tell the key and may be the message's own.
void AppendDigit(std::int32_t& field, char16_t character, const char* field_name) {
  std::string text = std::to_string(field);
  if (character > 0x7F || character < 0x20) {
    throw CipherError(std::string(field_name) + "の値に数字ではない文字が続きます");
  }
  text.push_back(static_cast<char>(character));
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::invalid_argument || stop != end) {
    throw CipherError(std::string(field_name) + "の値が整数ではありません");
  }
  if (error == std::errc::result_out_of_range) {
    throw CipherError(std::string(field_name) + "の値が範囲外です");
  }
  field = value;
}

// The characters of recently read payloads. A message repeats some thousands
// of characters at most, each always with the same payload, so most records are
// decoded by one lookup instead of byte by byte. Only payloads read from an
// empty match buffer, back to an empty one and without fault are remembered:
// a payload that ends in the middle of a code string means something else
// where the next record does not continue it the same way. So a hit gives
// exactly what matching the bytes would.
//
// A payload of up to 8 bytes is its own key; a longer one (long code strings
// make payloads of up to some hundred bytes) is found by a hash of its bytes
// and compared with a copy of it kept in the cache.
class PayloadCache {
 public:
  static constexpr std::size_t kWordLength = 8;
  // The longest payload a writer makes: six symbols of the longest code strings.
  static constexpr std::size_t kMaxLength = 6 * kMaxCodeStringLength;

  // Room for as many different payloads as a file of `file_size` bytes may
  // hold, within 256 and 65536: a small file costs little, and a long
  // message of thousands of different characters finds nearly all of them.
  explicit PayloadCache(std::uint64_t file_size)
      : shift_(64 - std::countr_zero(std::bit_ceil(std::clamp<std::uint64_t>(file_size / 8, 256, 65536)))),
        entries_(std::size_t{1} << (64 - shift_)) {}

  // A payload of 1 to kWordLength bytes as one number, the key of the cache.
  static std::uint64_t Word(const char* bytes, std::size_t length) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, length);
    return word;
  }
  // The same for the payload of `length` bytes at `bytes`, where 8 bytes can
  // be read: one load instead of a copy of `length` bytes.
  static std::uint64_t WordAt(const char* bytes, std::size_t length) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // A shift rather than a table of masks: one step less between a record's
    // length and its lookup.
    const unsigned dropped = static_cast<unsigned>(8 * (kWordLength - length));
    if constexpr (std::endian::native == std::endian::little) {
      return word << dropped >> dropped;
    } else {
      return word >> dropped << dropped;
    }
  }

  // The character of a payload of `length` (1 to kWordLength) bytes and Word
  // `word`, or -1 when it is not remembered.
  int FindShort(std::uint64_t word, std::size_t length) const {
    const Entry& entry = entries_[Slot(word)];
    return entry.word == word && entry.length == length ? entry.character : -1;
  }
  // The same for a payload longer than kWordLength, up to kMaxLength.
  int FindLong(const char* bytes, std::size_t length) const {
    const std::uint64_t hash = Hash(bytes, length);
    const Entry& entry = entries_[Slot(hash)];
    if (entry.word != hash || entry.length != length || !Same(kept_.data() + entry.kept, bytes, length)) {
      return -1;
    }
    return entry.character;
  }
  int Find(std::string_view payload) const {
    return payload.size() <= kWordLength ? FindShort(Word(payload.data(), payload.size()), payload.size())
                                         : FindLong(payload.data(), payload.size());
  }

  // For a payload of 1 to kMaxLength bytes.
  void Remember(std::string_view payload, char16_t character) {
    if (payload.size() <= kWordLength) {
      const std::uint64_t word = Word(payload.data(), payload.size());
      entries_[Slot(word)] = {word, 0, static_cast<std::uint16_t>(payload.size()), character};
      return;
    }
    // The copies only grow, each from a record read byte by byte, so they
    // stay below the file's size; past a limit no more are kept.
    if (kept_.size() + payload.size() > kMaxKept) return;
    const std::uint64_t hash = Hash(payload.data(), payload.size());
    entries_[Slot(hash)] = {hash, static_cast<std::uint32_t>(kept_.size()),
                            static_cast<std::uint16_t>(payload.size()), character};
    kept_.append(payload);
  }

 private:
  struct Entry {
    std::uint64_t word = 0;    // the payload itself, or the hash of a longer one
    std::uint32_t kept = 0;    // where kept_ holds a longer payload
    std::uint16_t length = 0;  // 0: empty slot
    char16_t character = 0;
  };

  static constexpr std::size_t kMaxKept = 8 * 1024 * 1024;

  // Every byte of a payload of more than 8 bytes, a word at a time, the last
  // word ending at the payload's end. Each word is mixed with its place on its
  // own, so that the products do not wait for one another.
  static std::uint64_t Hash(const char* bytes, std::size_t length) {
    std::uint64_t hash = length;
    std::size_t at = 0;
    for (; at + kWordLength < length; at += kWordLength) {
      hash += std::rotl((Word(bytes + at, kWordLength) ^ (at * 0xD6E8FEB86659FD93u)) * 0x9E3779B97F4A7C15u, 29);
    }
    return hash + (Word(bytes + length - kWordLength, kWordLength) ^ 0xA0761D6478BD642Fu) * 0xC2B2AE3D27D4EB4Fu;
  }

  // Whether the payloads of `length` (more than 8) bytes at `a` and `b` are
  // the same, a word at a time as Hash reads them.
  static bool Same(const char* a, const char* b, std::size_t length) {
    std::uint64_t difference = 0;
    std::size_t at = 0;
    for (; at + kWordLength < length; at += kWordLength) {
      difference |= Word(a + at, kWordLength) ^ Word(b + at, kWordLength);
    }
    const std::size_t last = length - kWordLength;
    return (difference | (Word(a + last, kWordLength) ^ Word(b + last, kWordLength))) == 0;
  }

  std::size_t Slot(std::uint64_t word) const { return (word * 0x9E3779B97F4A7C15u) >> shift_; }

  int shift_;  // 64 less the bits of a slot's number
  std::vector<Entry> entries_;
  std::string kept_;  // the longer payloads remembered, one after another
};

// Decodes, straight from the reader's buffer, the string records that follow
// one another whose payloads `cache` knows, until a record that it does not
// know, `limit` records, or the end of what is buffered; returns how many.
// The match buffer is empty before and after each of them, as before the
// first.
std::uint64_t ReadKnownRecords(RecordReader& records, std::uint64_t limit, const PayloadCache& cache,
                               TextAppender& text) {
  const std::string_view buffered = records.Buffered();
  const char* const begin = buffered.data();
  const char* const end = begin + buffered.size();
  const char* at = begin;
  std::uint64_t count = 0;
  // The characters go to the text in chunks, which keeps the loop free of
  // the text's own bookkeeping.
  constexpr std::size_t kChunk = 1024;
  char16_t chunk[kChunk];
  std::size_t in_chunk = 0;
  while (count < limit && end - at >= static_cast<std::ptrdiff_t>(kStringHeaderSize + 1)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    const std::size_t length = bytes[2] | std::size_t{bytes[3]} << 8;
    if ((bytes[0] | bytes[1] << 8) != kStringRecordTag || length - 1 >= PayloadCache::kMaxLength) break;
    const char* const payload = at + kStringHeaderSize;
    int character;
    if (length <= PayloadCache::kWordLength) {
      // A word is read from the payload's start: 8 bytes must be there.
      if (end - payload < static_cast<std::ptrdiff_t>(PayloadCache::kWordLength)) break;
      character = cache.FindShort(PayloadCache::WordAt(payload, length), length);
    } else {
      if (end - payload < static_cast<std::ptrdiff_t>(length)) break;
      character = cache.FindLong(payload, length);
    }
    if (character < 0) break;
    chunk[in_chunk++] = static_cast<char16_t>(character);
    ++count;
    at = payload + length;
    if (in_chunk == kChunk) {
      text.Append(chunk, in_chunk);
      in_chunk = 0;
    }
  }
  text.Append(chunk, in_chunk);
  records.Consumed(static_cast<std::size_t>(at - begin), count);
  return count;
}

// Reads one section into its field through `deliver`. A section ends at the
// first record that completes no symbol (an empty record, the end of the file,
// or a payload of junk), or after `bound` records.
template <typename Deliver>
void ReadSection(RecordReader& records, std::uint64_t bound, const cipher::SymbolMatcher& matcher,
                 cipher::SymbolMatcher::State& match_buffer, const MessageRecord& key, PayloadCache& cache,
                 Deliver&& deliver) {
  using State = cipher::SymbolMatcher::State;
  const std::array<char16_t, 0x10000>& characters = CodePage932CharacterTable();
  // Texts take the short way; the integer fields, which fail on characters
  // that are no digits, have a few records only.
  constexpr bool kText = std::is_same_v<std::remove_cvref_t<Deliver>, TextAppender>;
  for (std::uint64_t read = 0; read < bound; ++read) {
    if constexpr (kText) {
      if (match_buffer == cipher::SymbolMatcher::kEmpty) {
        read += ReadKnownRecords(records, bound - read, cache, deliver);
        if (read == bound) return;
      }
    }
    const std::string_view payload = records.Next();
    const State start = match_buffer;
    const bool cacheable = start == State{cipher::SymbolMatcher::kEmpty} && !payload.empty() &&
                           payload.size() <= PayloadCache::kMaxLength;
    try {
      if (cacheable) {
        const int known = cache.Find(payload);
        if (known >= 0) {
          deliver(static_cast<char16_t>(known));
          continue;
        }
      }
      cipher::NumberText number;
      match_buffer = matcher.Feed(start, payload, number);
      if (number.empty()) return;
      const std::int32_t code = cipher::UnmaskNumber(number, key.FirstMask, key.SecondMask);
      const char16_t character = cipher::CharacterOfCode(code, characters);
      if (cacheable && match_buffer == cipher::SymbolMatcher::kEmpty) cache.Remember(payload, character);
      deliver(character);
    } catch (const CipherError& error) {
      throw records.Damaged(error.what(), MessageDamage::kUndecodable);
    }
  }
}

}  // namespace

MessageFileError::MessageFileError(const std::filesystem::path& path, std::uint64_t record,
                                   const std::string& reason, MessageDamage damage)
    : std::runtime_error("「" + path.string() + "」" +
                         (damage == MessageDamage::kStructure ? "は壊れています" : "は別の鍵で書かれたか、壊れています") +
                         "（" + (record == 0 ? std::string() : "記録 " + std::to_string(record) + ": ") + reason +
                         "）"),
      path_(path),
      record_(record),
      damage_(damage) {}

void CheckWrittenWithThisKey(const MessageRecord& record) {
  const std::filesystem::path path = NativePath(record.OpenPath);
  if (record.DecodedText.empty() && record.SenderName.empty() && record.PassWordValue.empty() &&
      record.DisplayMode == 0 && record.DeleteMode == 0) {
    throw MessageFileError(path, 0, "読める文字がありません", MessageDamage::kUndecodable);
  }
  constexpr char16_t kNoCharacter = u'\uFFFD';
  for (const std::u16string* text : {&record.DecodedText, &record.SenderName, &record.PassWordValue}) {
    if (text->find(kNoCharacter) != std::u16string::npos) {
      throw MessageFileError(path, 0, "文字にならない符号があります", MessageDamage::kUndecodable);
    }
  }
}

namespace cipher {

MessagePieces::MessagePieces(const MessageRecord& record)
    : images_(RecordImages::Of(record)),
      display_mode_(DecimalText(record.DisplayMode)),
      delete_mode_(DecimalText(record.DeleteMode)),
      sections_{record.SourceText, record.SenderName, display_mode_, delete_mode_, record.PassWordValue},
      buffer_(new char[kPieceSize + RecordImages::kSlack]) {
  static_assert(kPieceSize >= kTagSize + (kStringHeaderSize + 6 * kMaxCodeStringLength));
}

std::string_view MessagePieces::Next() {
  char* const begin = buffer_.get();
  char* out = begin;
  while (section_ < kSectionCount) {
    const std::u16string_view section = sections_[section_];
    // As many characters as surely fit, then the empty record after the section.
    const std::size_t room = static_cast<std::size_t>(begin + kPieceSize - out);
    if (room < kTagSize + images_->longest()) break;
    const std::size_t count = std::min((room - kTagSize) / images_->longest(), section.size() - written_);
    out = images_->Write(section.substr(written_, count), out);
    written_ += count;
    if (written_ < section.size()) break;
    if (section_ + 1 < kSectionCount) {
      std::memset(out, kEmptyRecordTag, kTagSize);
      out += kTagSize;
    }
    ++section_;
    written_ = 0;
  }
  return {begin, static_cast<std::size_t>(out - begin)};
}

std::string MessageFileBytes(const MessageRecord& record) {
  RequireSoundKey(record);
  MessagePieces pieces(record);
  std::string file;
  for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) file += piece;
  return file;
}

}  // namespace cipher

void EncodeMessageFile(MessageRecord& record) { EncodeMessageFile(record, NativePath(record.SavePath)); }

void EncodeMessageFile(MessageRecord& record, const std::filesystem::path& file) {
  // Not delete-then-write: the earlier file stays whole until the new one is
  // complete on the disk.
  cipher::RequireSoundKey(record);
  cipher::MessagePieces pieces(record);
  ReplaceFileAtomically(file, [&] { return pieces.Next(); });
}

FileIdentity DecodeMessageFile(MessageRecord& record) { return DecodeMessageFile(record, NativePath(record.OpenPath)); }

FileIdentity DecodeMessageFile(MessageRecord& record, const std::filesystem::path& path) {
  cipher::RequireSoundKey(record);
  const cipher::SymbolMatcher matcher(record);
  InputFile file(path);
  RecordReader records(file, path);

  // Every record has at least two bytes, so no section can hold more than
  // L/2 records; a file of 0 or 1 bytes yields none.
  const std::uint64_t bound = file.size() / 2;
  // The text has a match buffer of its own; the other four sections share one.
  cipher::SymbolMatcher::State text_buffer = cipher::SymbolMatcher::kEmpty;
  cipher::SymbolMatcher::State shared_buffer = cipher::SymbolMatcher::kEmpty;
  PayloadCache cache(file.size());

  // A record that carries a character has at least a header and a byte.
  const auto most_characters = [&] { return std::min(bound, file.unread() / (kStringHeaderSize + 1)); };
  ReadSection(records, bound, matcher, text_buffer, record, cache, TextAppender(record.DecodedText, most_characters()));
  ReadSection(records, bound, matcher, shared_buffer, record, cache, TextAppender(record.SenderName, most_characters()));
  ReadSection(records, bound, matcher, shared_buffer, record, cache,
              [&](char16_t c) { AppendDigit(record.DisplayMode, c, "表示方法"); });
  ReadSection(records, bound, matcher, shared_buffer, record, cache,
              [&](char16_t c) { AppendDigit(record.DeleteMode, c, "消去方法"); });
  ReadSection(records, bound, matcher, shared_buffer, record, cache,
              TextAppender(record.PassWordValue, most_characters()));
  return file.identity();
}

}  // namespace tegami
