/*
 * Picks a job's thread count: 1 without threads, else the request, else the core count, at least
 * 1.
 */
#include "platform/Threads.h"

#include <algorithm>
#include <thread>

namespace platform {

int workerThreads(int requested)
{
    if constexpr (!HAS_THREADS)
        return 1;
    if (requested > 0)
        return requested;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}
