#pragma once
// Memory for values that are all written before they are read: not set to zero first, so that a
// large buffer costs no pass of its own and its pages are first touched by the threads that fill
// them.

#include <memory>
#include <utility>
#include <vector>

namespace zivirare {

template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(at)) U;
        } else {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    }
};

// The bytes of a file.
using Bytes = std::vector<char, UninitializedAllocator<char>>;

}  // namespace zivirare
