#pragma once
// Moving and copying a file to a name that must not be taken over: pages go
// between the post-index folder and the page tree, and a file that another
// workstation put under the same name meanwhile must never be overwritten.

#include <QString>

namespace tvx::services {

enum class MoveResult {
    Done,         // the file is at its new name (and, for a move, gone from the old)
    TargetExists, // something lies at the new name: nothing was changed
    Failed,       // nothing was changed; `error` says why
};

struct MoveOutcome {
    MoveResult result = MoveResult::Failed;
    QString error; // the system's words for a failure
};

// Moves `from` to `to` without ever replacing a file at `to`. On one file
// system it is one rename; across file systems the bytes are copied into a
// new file, flushed, and the old file removed; when that removal fails the
// copy is removed again. The file is in exactly one of the two places
// afterwards, whatever went wrong.
MoveOutcome moveWithoutReplacing(const QString& from, const QString& to);

// Copies `from` into a new file `to` (never replacing one), flushed to disk.
// A copy that cannot be completed is removed.
MoveOutcome copyWithoutReplacing(const QString& from, const QString& to);

} // namespace tvx::services
