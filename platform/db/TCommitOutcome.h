#pragma once

// What became of a save whose COMMIT got no answer (see CommitInDoubt).
enum class TCommitOutcome { Saved, NotSaved, Unknown };
