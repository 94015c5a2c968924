// Preloaded into the program by the benchmark (LD_PRELOAD): counts its sleeps
// and the time they really take, so that the designed pauses can be shown
// apart from the work. At exit it writes one line to the file that
// WZ_BENCH_SLEEP_TALLY names:
//
//     short_count=<n> short_seconds=<s> long_count=<n> long_seconds=<s>
//
// "long" are sleeps of a second or more (the pause of the delete step, the
// retry wait), "short" all others (the block-copy pauses). With
// WZ_BENCH_SKIP_SLEEPS set, every sleep returns at once: the program as it
// would run without its designed pauses.

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

using NanosleepFunction = int (*)(const timespec *, timespec *);

struct Tally
{
    long count = 0;
    double seconds = 0;
};

struct SleepTally
{
    Tally shortSleeps;
    Tally longSleeps;

    ~SleepTally()
    {
        const char *path = std::getenv("WZ_BENCH_SLEEP_TALLY");
        if (!path)
            return;
        if (std::FILE *file = std::fopen(path, "w")) {
            std::fprintf(file, "short_count=%ld short_seconds=%.6f long_count=%ld long_seconds=%.6f\n",
                         shortSleeps.count, shortSleeps.seconds, longSleeps.count, longSleeps.seconds);
            std::fclose(file);
        }
    }
};

SleepTally tally;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

extern "C" int nanosleep(const timespec *request, timespec *remaining)
{
    static const auto next = reinterpret_cast<NanosleepFunction>(dlsym(RTLD_NEXT, "nanosleep"));
    static const bool skip = std::getenv("WZ_BENCH_SKIP_SLEEPS") != nullptr;
    const double start = Now();
    const int result = skip ? 0 : next(request, remaining);
    Tally &bucket = request->tv_sec >= 1 ? tally.longSleeps : tally.shortSleeps;
    ++bucket.count;
    bucket.seconds += Now() - start;
    return result;
}
