#pragma once

#include <cstddef>
#include <cstdint>

// Copying between two run-time library file descriptors, inside the kernel
// where the host can. On Windows this would read and write through the buffer.

// Moves up to `size` bytes from the position of `input` to the position of
// `output`. Where the host can, the kernel moves them from file to file, so
// that they never pass through the program and a network file system may copy
// on its server; elsewhere they go through `buffer`, which holds `size` bytes.
// Gives the count moved, fewer than `size` only at the end of the input, or -1
// with errno set when reading or writing failed.
std::int64_t CopyFileBlock(int input, int output, void *buffer, std::size_t size);

// With false every block goes through the buffer, as where the kernel cannot
// copy; lets the tests compare the two ways.
void SetKernelCopyEnabled(bool enabled);
