/*
 * Sets the signal's disposition for the whole process, all threads included.
 */
#include "system/ProcessSetup.h"

#include <csignal>

namespace tegami {

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tegami
