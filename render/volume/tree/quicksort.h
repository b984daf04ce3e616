#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

/// Sorts by ascending `key(element)`, in place and the same way on every system.
template <typename T, typename Key>
void quicksortBy(std::span<T> items, Key key) {
    constexpr size_t longestSelectionRun = 10;
    const auto less = [key](const T& a, const T& b) { return key(a) < key(b); };

    while (items.size() > longestSelectionRun) {
        T& pivot = items.back();
        std::swap(items[(items.size() - 1) / 2], pivot);
        // Both scans stop at keys equal to the pivot's, which keeps runs of them evenly divided.
        size_t front = 0;
        for (size_t back = items.size() - 1;; ++front) {
            while (less(items[front], pivot)) ++front;
            while (back > front && less(pivot, items[--back])) {
            }
            if (front >= back) break;
            std::swap(items[front], items[back]);
        }
        std::swap(items[front], pivot);

        std::span<T> smaller = items.first(front), larger = items.subspan(front + 1);
        if (smaller.size() > larger.size()) std::swap(smaller, larger);
        quicksortBy(smaller, key);
        items = larger;
    }
    for (auto next = items.begin(); next != items.end(); ++next)
        std::iter_swap(next, std::min_element(next, items.end(), less));
}
