// The C library's status calls, each counted before it goes on to the
// library's own (see StatusCalls.h). Defined in the program, they stand in
// front of the library's for every caller; this file includes no header
// that declares them, so that their names stay the plain ones.

#include "StatusCalls.h"

#include <atomic>

#include <dlfcn.h>

namespace {

// Shared by every wrapper below and read by bench::statusCalls. It is atomic because counted calls
// may come from any thread. It is never reset, so each reading is the total since the program
// started.
std::atomic<long> counted { 0 };

template <typename Function>
Function real(const char* name)
{
    // RTLD_NEXT finds the next definition of the name after this program in the lookup order,
    // which is the C library's own. Asking for the program's own definition would find these
    // wrappers again.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace bench {

long statusCalls()
{
    // A caller can take the difference of two readings to count the calls made between them.
    return counted.load();
}

} // namespace bench

extern "C" {

// Incomplete declarations are enough here, because the wrappers only pass the pointers on.
struct stat;
struct statx;

// Each expansion defines a function with the library's name and signature. The count goes up
// before forwarding, so calls that fail are counted too. The static local makes the lookup happen
// once, on the first call, and C++ makes that first initialisation thread-safe.
#define LQ_COUNTED_PATH(name)                                                                                                      \
    int name(const char* path, struct stat* status)                                                                               \
    {                                                                                                                              \
        ++counted;                                                                                                                 \
        static const auto forward = real<int (*)(const char*, struct stat*)>(#name);                                             \
        return forward(path, status);                                                                                              \
    }

// The name is stringized, so each wrapper looks up the library function of the same name: stat64
// forwards to the library's stat64.
LQ_COUNTED_PATH(stat)
LQ_COUNTED_PATH(stat64)
LQ_COUNTED_PATH(lstat)
LQ_COUNTED_PATH(lstat64)

#define LQ_COUNTED_DESCRIPTOR(name)                                                                                                \
    int name(int descriptor, struct stat* status)                                                                                  \
    {                                                                                                                              \
        ++counted;                                                                                                                 \
        static const auto forward = real<int (*)(int, struct stat*)>(#name);                                                      \
        return forward(descriptor, status);                                                                                        \
    }

LQ_COUNTED_DESCRIPTOR(fstat)
LQ_COUNTED_DESCRIPTOR(fstat64)

#define LQ_COUNTED_AT(name)                                                                                                        \
    int name(int folder, const char* path, struct stat* status, int flags)                                                        \
    {                                                                                                                              \
        ++counted;                                                                                                                 \
        static const auto forward = real<int (*)(int, const char*, struct stat*, int)>(#name);                                    \
        return forward(folder, path, status, flags);                                                                               \
    }

LQ_COUNTED_AT(fstatat)
LQ_COUNTED_AT(fstatat64)

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status)
{
    ++counted;
    // statx takes five arguments in its own order, so it is written out rather than made from one
    // of the macros.
    static const auto forward = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return forward(folder, path, flags, mask, status);
}

} // extern "C"
