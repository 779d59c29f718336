// A look into the commit of a copy on Windows for the tests: the hook runs
// once the archive has been checked, while it is held, right before the copy
// takes its place. Under wine the rename is done by the wine server, so no
// outside tool can hold a run between those two steps; this is how the
// tests race another program's new version against the replace.
#pragma once

namespace platform {

using CommitHook = void (*)(void* context);

// Sets the hook (nullptr for none) and what it is given.
void SetCommitHook(CommitHook hook, void* context);

}  // namespace platform
