#pragma once

namespace tarnwick::media {

// Every thread that allocates gets a pool of the C library's allocator, and a pool keeps
// what was freed in it; each player brings its own threads, so over an evening of players
// made and let go the process keeps hundreds of megabytes it no longer uses. The process
// caps the pools once, before its first thread, and hands freed memory back after a player
// has gone.
void capAllocatorPools();
void trimAllocatorPools();

// The pools allowed: a few per core, as many as the players' threads reasonably contend on.
int allocatorPoolLimit(int cores);

} // namespace tarnwick::media
