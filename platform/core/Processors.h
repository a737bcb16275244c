#pragma once
// How many processors this process may run on (its affinity mask, so a
// process pinned to one processor counts one), at least 1. Work that can be
// shared out between threads asks this before it starts any.
#include <cstddef>

namespace taleon {

size_t UsableProcessors();

}  // namespace taleon
