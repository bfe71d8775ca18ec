#pragma once

#include <gtest/gtest.h>

namespace tegami::testing {

// Whether file permissions stop this process: false for root, and for any
// process whose capabilities let it pass over them.
bool PermissionsAreEnforced();

}  // namespace tegami::testing

// For the tests that need a permission to be refused (CTest label
// "unprivileged"): they skip where permissions stop nothing.
#define TEGAMI_SKIP_UNLESS_PERMISSIONS_ARE_ENFORCED()            \
  if (!::tegami::testing::PermissionsAreEnforced())              \
  GTEST_SKIP() << "needs an ordinary user; .ci/run runs the unprivileged label as one"
