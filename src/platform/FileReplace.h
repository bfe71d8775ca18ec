#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace tegami {

// Replaces the file at `target` with exactly `contents`, so that a reader sees
// either the whole earlier file or the whole new one, never a mixture or a
// torn file: the bytes go to a temporary file in the same folder, are flushed
// to the disk and the temporary file is renamed over `target`; the folder is
// then flushed too. A replaced file keeps its permission bits; a new one gets
// the usual ones of the user (0666 less the umask).
//
// Throws FileError when any step fails. The temporary file is then removed and
// whatever was at `target` is left untouched.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents);

// The same for contents made piece by piece, so that a large file need not be
// held whole in memory: `next_piece` gives the next piece (valid until the
// following call) and the empty piece at the end. What it throws is thrown
// on, after the temporary file is removed.
void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<std::string_view()>& next_piece);

}  // namespace tegami
