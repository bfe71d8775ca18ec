#pragma once

// The layout of a message file (.dtrs), shared by the writer and the reader.
//
// A message file is a sequence of records, no header, no trailer, no padding.
// Numbers are 16-bit little-endian.
//
//   empty record   +--------+
//                  | 00 00  |                    tag 0
//                  +--------+
//   string record  +--------+--------+-- ... --+
//                  | 08 00  | n (LE) | payload  |  tag 8, n payload bytes
//                  +--------+--------+-- ... --+
//
// The payload is the code string of one character, one ASCII byte per code
// character. The records form five sections, each ended by an empty record
// except the last, which ends at the end of the file:
//
//   text | 0 | name | 0 | display mode | 0 | delete mode | 0 | password
//
// A section holds one string record per character of its field; the two modes
// are stored as their decimal text ("-" and digits).

#include <cstddef>
#include <cstdint>

namespace tegami::message_format {

inline constexpr std::uint16_t kEmptyRecordTag = 0;
inline constexpr std::uint16_t kStringRecordTag = 8;
inline constexpr std::size_t kTagSize = 2;
inline constexpr std::size_t kStringHeaderSize = 4;  // tag and length
inline constexpr std::size_t kMaxPayloadSize = 0xFFFF;
inline constexpr std::size_t kSectionCount = 5;

}  // namespace tegami::message_format
