#pragma once

#include <string>

namespace tegami {

// A short Japanese description of a system error number (errno), for the
// messages that name a file and say why it could not be used.
std::string DescribeSystemError(int error_number);

}  // namespace tegami
