#pragma once

// How many times the program asked the file system for the status of an
// entry (stat, lstat, fstat, fstatat, statx and their 64-bit names), on
// every thread, counted as the calls go through the C library: a benchmark
// linked with StatusCalls.cpp counts every such call of the program and of
// the libraries it uses (Qt's among them), as `strace -f -c -e
// trace=newfstatat,statx,lstat,stat` counts them. Calls the C library makes
// within itself (opendir's look at the folder it opens) are not seen here.

namespace bench {

long statusCalls();

} // namespace bench
