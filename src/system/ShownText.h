#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tegami {

// Bytes from a file, fit to be quoted in a message: valid UTF-8 text stays as
// it is; control characters, and bytes that are no UTF-8, are written as
// \xNN (\t, \r and \n as such); after `max_characters` characters the rest is
// cut off and "…" stands in its place.
std::string ShownText(std::string_view bytes, std::size_t max_characters);

}  // namespace tegami
