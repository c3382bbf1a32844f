// Counts every heap allocation a benchmark program makes, by replacing the global
// operator new (plain and array) and the deletes that pair with them. A benchmark reads
// bench::allocations before and after its timed loop (every thread's), or
// bench::thread_allocations (the reading thread's own). A thread that stands in for a
// peer outside the program (a test server) sets bench::uncounted and is left out.
//
// The replacements are ordinary (non-inline) definitions, as the language requires of
// them, so exactly one translation unit per program may include this header; a second
// would not link. Each bench/<name>.cpp is a program of one file, which makes that safe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> allocations{0};
inline thread_local long long thread_allocations = 0;
inline thread_local bool uncounted = false;
// Called on each counted allocation when set (a benchmark that looks for where its
// allocations come from); it must not allocate.
inline void (*on_allocation)() = nullptr;
} // namespace bench

// GCC cannot see that free in the deletes below always pairs with malloc in the news;
// left ignored for the rest of the including file, where the inlined pairs show up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (!bench::uncounted) {
        bench::allocations.fetch_add(1, std::memory_order_relaxed);
        ++bench::thread_allocations;
        if (bench::on_allocation)
            bench::on_allocation();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
