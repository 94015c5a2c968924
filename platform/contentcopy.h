#pragma once

// Inside the layer: the content of one open file copied into another.

#include <sys/stat.h>

// Copies the whole source, opened at its start, into the empty target; 0 or
// the errno of the failure. A source that occupies fewer blocks than its size
// may have holes: then only its data is copied and the target is given the
// source's size, so that the holes stay holes and the copy occupies no more
// disk than the source.
int CopyContent(int from, int to, const struct statx &source);
