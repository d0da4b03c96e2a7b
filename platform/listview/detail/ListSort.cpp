/*
 * Forgets the last sort's runs, swapping to free their memory.
 */
#include "platform/listview/detail/ListSort.h"

namespace zt::detail {

void ListSort::dropRuns() {
    if (keptColumn_ < 0) return;
    std::vector<uint32_t>().swap(starts_);
    keptColumn_ = -1;
}

}  // namespace zt::detail
