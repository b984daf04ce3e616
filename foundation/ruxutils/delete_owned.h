#pragma once

#include <utility>

/// Deletes the object that `slot` owns, if any, and clears the slot.
template <typename T>
void deleteOwned(T*& slot) {
    delete std::exchange(slot, nullptr);
}
