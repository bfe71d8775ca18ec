#pragma once

namespace tegami {

// Ends the program at once, also from inside a nested event loop: marks the
// program as ending, hides every top-level window without sending it a close
// event (so no OnUnload runs, no close guard is asked), and tells every
// running event loop to return; the main loop then returns 0. Waits and
// dialogs return at once while the program is ending. Calling it again does
// nothing more.
void EndProgram();

bool IsProgramEnding();

// Clears the ending state and lets event loops run again, for tests that end
// the program and then go on. The events pending at the call run first, while
// the program is still ending.
void ResetProgramEndingForTesting();

}  // namespace tegami
