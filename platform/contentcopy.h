#pragma once

// Inside the layer: the content of one open file copied into another.

#include <sys/stat.h>

// Copies the source, opened at its start, into the empty target, as source
// (its statx at opening) describes it: the copy never grows past the size the
// source had then. A source that occupies fewer blocks than its size may have
// holes: then only its data is copied and the target is given the source's
// size, so that the holes stay holes and the copy occupies no more disk than
// the source; where the host cannot tell where they lie, blocks of zeros are
// left as holes. 0 or the errno of the failure; EBUSY when the source was
// changed meanwhile (its size or change time differ), as the copy then holds
// no state the file ever had.
int CopyContent(int from, int to, const struct statx &source);
