/*
 * Asks the kernel first, and the standard library only if that call fails.
 */
#include "platform/core/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace taleon {

size_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    // hardware_concurrency() may return 0 when unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace taleon
