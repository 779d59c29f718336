// The volumes on which a copy of the run in progress shared its archive's
// blocks instead of writing them. There the unchanged front of the next
// copy is expected to cost nothing to sync, and so to take no room in its
// batch. Each run learns them afresh.
#pragma once

#include <cstdint>

void NoteVolumeSharesBlocks(std::uint64_t volume);
bool VolumeSharesBlocks(std::uint64_t volume);
void ForgetVolumesThatShareBlocks();
