#pragma once

// Hands the pages the allocator holds free back to the system (glibc; elsewhere nothing).
void giveFreedMemoryBack();

// Keeps the scene graph renderer's pool of spare resource bindings small. Qt keeps up to 1024 of
// them for reuse; each workspace that opens and closes leaves a few more, spread over the render
// thread's heap, so the pool and the pages it pins grew for the first hour or so of connections.
// Creating one afresh is cheap. Call before the first window is shown; the environment's value wins.
void limitRendererPools();
