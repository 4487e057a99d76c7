#pragma once

// HeapCount: the live heap of the program that links HeapCount.cpp, split by who asked for it.
// HeapCount.cpp replaces malloc, the C++ operator new and their relatives for the whole
// process (every shared library included) and books each block to the GL driver when the code
// that called the allocator lives in one of the driver's libraries (Mesa's, LLVM's, EGL's and
// the GL dispatch's), and to the program otherwise. Bytes are the sizes asked for.

#include <cstddef>

namespace heap_count {

struct Figures {
    std::size_t programBytes = 0;
    std::size_t driverBytes = 0;
    // The most the program's bytes have been since the start.
    std::size_t programPeakBytes = 0;
};

Figures figures();

}  // namespace heap_count
