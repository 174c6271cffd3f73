#pragma once

// The most heap memory the whole program (every thread) held at once while
// a scope lived, above what it held when the scope began: for checks that
// work on untrusted files stays within its memory. Under AddressSanitizer
// every allocation and release is counted as it happens (the sanitizer's
// hooks, installed once for the program and counting only while a scope
// lives); elsewhere glibc's own count is sampled every millisecond.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
#define LQ_HEAP_PEAK_HOOKS 1
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace heappeak {

inline std::atomic<bool>& counting()
{
    static std::atomic<bool> on { false };
    return on;
}
inline std::atomic<long long>& held()
{
    static std::atomic<long long> bytes { 0 };
    return bytes;
}
inline std::atomic<long long>& peak()
{
    static std::atomic<long long> bytes { 0 };
    return bytes;
}
inline void raisePeak(long long now)
{
    long long seen = peak().load();
    while (now > seen && !peak().compare_exchange_weak(seen, now)) {
    }
}

#ifdef LQ_HEAP_PEAK_HOOKS
inline void allocated(const volatile void*, size_t size)
{
    if (counting())
        raisePeak(held().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size));
}
inline void released(const volatile void* pointer)
{
    if (counting() && pointer)
        held().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer))));
}
inline void installHooks()
{
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(&allocated, &released);
        return true;
    }();
    (void)installed;
}
#else
inline long long mallocHeld()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}
#endif

} // namespace heappeak

class HeapPeak {
public:
    HeapPeak()
    {
        heappeak::held() = 0;
        heappeak::peak() = 0;
#ifdef LQ_HEAP_PEAK_HOOKS
        heappeak::installHooks();
        heappeak::counting() = true;
#else
        _start = heappeak::mallocHeld();
        _sampler = std::thread([this] {
            while (!_stop) {
                heappeak::raisePeak(heappeak::mallocHeld() - _start);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
#endif
    }
    ~HeapPeak() { stop(); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The peak so far, in bytes (memory freed that was taken before the
    // scope began may make the count dip below zero, never the peak).
    long long bytes() const { return std::max(0LL, heappeak::peak().load()); }
    // In megabytes.
    double megabytes() const { return static_cast<double>(bytes()) / (1024.0 * 1024.0); }

private:
    void stop()
    {
#ifdef LQ_HEAP_PEAK_HOOKS
        heappeak::counting() = false;
#else
        _stop = true;
        if (_sampler.joinable())
            _sampler.join();
#endif
    }
#ifndef LQ_HEAP_PEAK_HOOKS
    long long _start = 0;
    std::atomic<bool> _stop { false };
    std::thread _sampler;
#endif
};
