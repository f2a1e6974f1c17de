#pragma once

// Hands the pages the allocator holds free back to the system (glibc; elsewhere nothing).
void giveFreedMemoryBack();
