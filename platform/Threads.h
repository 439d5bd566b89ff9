#pragma once

// Whether the program may run work on threads of its own. The WebAssembly build has one
// thread (no shared memory between workers), so long jobs run where they are called there;
// the native build uses every core.
namespace platform {

#if defined(CORVANE_SINGLE_THREAD)
inline constexpr bool HAS_THREADS = false;
#else
inline constexpr bool HAS_THREADS = true;
#endif

// The threads a job may use: requested, or every core when requested is 0 or less; always 1
// where there are no threads.
int workerThreads(int requested);

}
