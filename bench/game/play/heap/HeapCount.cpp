/*
 * Replaces the process's malloc family and the global operator new and delete, so that live heap
 * bytes are counted in two totals, one for graphics driver libraries and one for everything else.
 * Each entry point passes its own return address to allocate, which looks it up among the
 * executable mappings, writes a header in front of the block and books the size. release reads
 * that header back to undo the same booking and to find the start of glibc's block. The mapping
 * table is shared by all threads under rangesLock, while the totals are atomics that figures reads
 * without the lock.
 */
#include "bench/game/play/heap/HeapCount.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

// glibc's own allocator, which the replacements below hand every block to.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// In front of every block: what it was asked for and where it was booked.
struct alignas(16) Header {
    std::uint64_t size;
    // Needed because glibc must get its own pointer back on free, and the distance varies with the
    // alignment.
    std::uint32_t offset;  // from the start of glibc's block to the caller's
    // Kept per block so that the free is taken off the total the block was added to, whichever
    // library frees it.
    std::uint32_t driver;
};
// The header's size is also the shift of an ordinary block, so 16 bytes keep the caller's pointer
// on glibc's 16-byte alignment.
static_assert(sizeof(Header) == 16);

std::atomic<std::size_t> programBytes{0}, driverBytes{0}, programPeak{0};

// Executable mappings of the process, from /proc/self/maps, each marked driver or not. Read
// again when a caller lies outside every known mapping (a library loaded since).
struct Range {
    std::uintptr_t begin, end;
    bool driver;
};
constexpr std::size_t kMaxRanges = 2048;
Range ranges[kMaxRanges];
std::size_t rangeCount = 0;
// Callers outside every mapping (generated code), so that they do not reread the maps.
constexpr std::size_t kMaxStrays = 64;
std::uintptr_t strays[kMaxStrays];
std::size_t strayCount = 0;
// Statically initialised, so it works for allocations made before any constructor has run. It is
// not recursive: an allocation made while holding it would deadlock.
pthread_mutex_t rangesLock = PTHREAD_MUTEX_INITIALIZER;

bool isDriverLibrary(const char* path) {
    static const char* const kParts[] = {"libgallium", "_dri.so", "libLLVM",  "libEGL",
                                         "libGLES",    "libGLX",  "libglapi", "libGLdispatch",
                                         "libgbm",     "libdrm",  "libGL.so", "libOpenGL"};
    const char* name = std::strrchr(path, '/');
    // Only the file name is matched, so a folder called libdrm does not turn the libraries inside
    // it into drivers.
    name = name ? name + 1 : path;
    return std::any_of(std::begin(kParts), std::end(kParts),
                       [name](const char* part) { return std::strstr(name, part) != nullptr; });
}

// Parses the maps without allocating (this runs inside malloc).
void readRanges() {
    // Static rather than on the stack of whichever thread is allocating; rangesLock keeps two
    // threads from filling it at once.
    static char text[1 << 20];
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::size_t length = 0;
    for (;;) {
        // One byte stays free for the terminator. Once the buffer is full the requested length is
        // 0, read returns 0 and the loop ends.
        const ssize_t got = ::read(fd, text + length, sizeof text - 1 - length);
        if (got <= 0) {
            break;
        }
        length += std::size_t(got);
    }
    ::close(fd);
    text[length] = 0;
    rangeCount = 0;
    for (char* line = text; *line && rangeCount < kMaxRanges;) {
        char* next = std::strchr(line, '\n');
        if (next) {
            *next = 0;
        }
        char* dash = nullptr;
        const std::uintptr_t begin = std::strtoull(line, &dash, 16);
        char* space = nullptr;
        const std::uintptr_t end = std::strtoull(dash + 1, &space, 16);
        // After the address range come a space and the permissions, as in " r-xp", so index 3 is
        // the execute flag. The earlier tests stop at the end of a short line.
        const bool executable = space[1] && space[2] && space[3] == 'x';
        const char* path = std::strchr(line, '/');
        if (executable && path) {
            ranges[rangeCount++] = {begin, end, isDriverLibrary(path)};
        }
        if (!next) {
            break;
        }
        line = next + 1;
    }
    // find does a binary search and relies on this order; std::sort works in place and does not
    // allocate.
    std::sort(ranges, ranges + rangeCount,
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
}

const Range* find(std::uintptr_t address) {
    // Finds the first range beginning after the address; the one before it is the only candidate.
    // With ranges 100-200 and 300-400, address 250 steps back to the first and fails the end
    // check, giving null.
    const Range* at = std::upper_bound(
        ranges, ranges + rangeCount, address,
        [](std::uintptr_t value, const Range& range) { return value < range.begin; });
    if (at == ranges) {
        return nullptr;
    }
    --at;
    return address < at->end ? at : nullptr;
}

bool calledFromDriver(const void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    pthread_mutex_lock(&rangesLock);
    const Range* range = find(address);
    if (!range && std::find(strays, strays + strayCount, address) == strays + strayCount) {
        readRanges();
        range = find(address);
        // When the list is full, further unknown callers still count as program, but each of their
        // allocations rereads the maps.
        if (!range && strayCount < kMaxStrays) {
            strays[strayCount++] = address;
        }
    }
    const bool driver = range && range->driver;
    pthread_mutex_unlock(&rangesLock);
    return driver;
}

void book(const Header& header, bool adding) {
    if (header.driver) {
        if (adding) {
            driverBytes += header.size;
        } else {
            driverBytes -= header.size;
        }
        return;
    }
    if (!adding) {
        programBytes -= header.size;
        return;
    }
    const std::size_t now = programBytes += header.size;
    std::size_t peak = programPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > peak && !programPeak.compare_exchange_weak(peak, now)) {
    }
}

void* allocate(std::size_t size, std::size_t alignment, const void* caller) {
    alignment = std::max<std::size_t>(alignment, alignof(Header));
    // Keeps the additions below from wrapping round to a tiny block.
    if (size > SIZE_MAX - alignment) {
        return nullptr;
    }
    // For 100 bytes at default alignment glibc is asked for 116 and the caller gets block + 16. At
    // alignment 64 it is asked for 164, the caller gets block + 64 and the header sits at block +
    // 48.
    char* block = static_cast<char*>(alignment == alignof(Header)
                                         ? __libc_malloc(size + sizeof(Header))
                                         : __libc_memalign(alignment, size + alignment));
    if (!block) {
        return nullptr;
    }
    const std::size_t offset = alignment == alignof(Header) ? sizeof(Header) : alignment;
    char* user = block + offset;
    Header* header = reinterpret_cast<Header*>(user) - 1;
    header->size = size;
    header->offset = static_cast<std::uint32_t>(offset);
    header->driver = calledFromDriver(caller) ? 1 : 0;
    book(*header, true);
    return user;
}

Header* headerOf(void* pointer) {
    return static_cast<Header*>(pointer) - 1;
}

void release(void* pointer) {
    if (!pointer) {
        return;
    }
    Header* header = headerOf(pointer);
    book(*header, false);
    __libc_free(static_cast<char*>(pointer) - header->offset);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    // A zero-size new is booked as 1 byte, whereas malloc(0) books 0.
    void* pointer = allocate(size ? size : 1, alignment, caller);
    if (!pointer) {
        throw std::bad_alloc();
    }
    return pointer;
}

}  // namespace

namespace heap_count {

Figures figures() {
    return {programBytes.load(), driverBytes.load(), programPeak.load()};
}

}  // namespace heap_count

extern "C" {

void* malloc(std::size_t size) {
    // The return address has to be taken in the entry point itself; one level deeper it would name
    // this program instead of the real caller.
    return allocate(size, 0, __builtin_return_address(0));
}

void free(void* pointer) {
    release(pointer);
}

void* calloc(std::size_t count, std::size_t size) {
    // Testing size first also avoids a division by zero.
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* pointer = allocate(count * size, 0, __builtin_return_address(0));
    if (pointer) {
        std::memset(pointer, 0, count * size);
    }
    return pointer;
}

void* realloc(void* pointer, std::size_t size) {
    if (!pointer) {
        return allocate(size, 0, __builtin_return_address(0));
    }
    if (size == 0) {
        release(pointer);
        return nullptr;
    }
    // The block always moves, and old and new are both booked during the copy, so growing 100
    // bytes to 200 can lift the peak by 200. On failure the old block stays valid and booked.
    void* moved = allocate(size, 0, __builtin_return_address(0));
    if (moved) {
        std::memcpy(moved, pointer, std::min<std::size_t>(size, headerOf(pointer)->size));
        release(pointer);
    }
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    return allocate(size, alignment, __builtin_return_address(0));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return allocate(size, alignment, __builtin_return_address(0));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* pointer = allocate(size, alignment, __builtin_return_address(0));
    if (!pointer) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}

void* valloc(std::size_t size) {
    return allocate(size, std::size_t(sysconf(_SC_PAGESIZE)), __builtin_return_address(0));
}

void* pvalloc(std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages and books the rounded size: with 4096-byte pages, 5000 becomes
    // 8192.
    return allocate((size + page - 1) / page * page, page, __builtin_return_address(0));
}

std::size_t malloc_usable_size(void* pointer) {
    // Reports the requested size, which is also the most that realloc copies.
    return pointer ? headerOf(pointer)->size : 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
    return allocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size ? size : 1, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size ? size : 1, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, std::size_t(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, std::size_t(alignment), __builtin_return_address(0));
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
// The sized and aligned forms can ignore their extra arguments because the header already holds
// the size and offset.
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    release(pointer);
}
