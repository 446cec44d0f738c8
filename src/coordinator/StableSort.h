#pragma once

#include <algorithm>
#include <iterator>
#include <ranges>

namespace velmora {

/// Sorts by `less`, keeping the order of equal elements. An insertion sort: the coordinator's
/// lists hold a handful of devices, and `std::stable_sort` draws on a temporary buffer that
/// libstdc++ 12 allocates in a way that clang rejects as deprecated.
template <std::ranges::random_access_range Range, typename Less>
void stableSort(Range& range, Less less) {
    const auto begin = std::ranges::begin(range);
    const auto end = std::ranges::end(range);
    for (auto next = begin; next != end; ++next) {
        std::rotate(std::upper_bound(begin, next, *next, less), next, std::next(next));
    }
}

} // namespace velmora
