// Throughput of our Crc32 beside zlib's crc32 on the same buffer.
//
//     crc32bench [size in MiB, default 256] [runs, default 5]
//
// Prints the median throughput of each in MB/s (10^6 bytes per second) and
// their ratio; ends with 1 when the two disagree on the checksum.

#include "foundation/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Holds the checksum from the last run and the median rate over all runs.
struct Measurement
{
    std::uint32_t crc = 0;
    double megabytesPerSecond = 0;
};

std::vector<unsigned char> RandomBuffer(std::size_t size)
{
    // A fixed seed gives both checksums, and every invocation, the same bytes.
    std::mt19937_64 generator(20240601);
    std::vector<unsigned char> buffer(size);
    // Each draw fills eight bytes, low byte first; the inner bound stops at the end, so a size of
    // 10 writes only bytes 8 and 9 from the second draw.
    for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
        const std::uint64_t value = generator();
        for (std::size_t byte = 0; byte < sizeof value && i + byte < size; ++byte)
            buffer[i + byte] = static_cast<unsigned char>(value >> (8 * byte));
    }
    return buffer;
}

template<typename Checksum>
Measurement Measure(const std::vector<unsigned char> &buffer, int runs, Checksum checksum)
{
    std::vector<double> rates;
    Measurement result;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Every run checksums the same buffer, so keeping the last result is enough to compare.
        result.crc = checksum(buffer.data(), buffer.size());
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        // Bytes over 10^6 over seconds: 268435456 bytes in 0.5 s give about 536.9 MB/s.
        rates.push_back(double(buffer.size()) / 1e6 / seconds.count());
    }
    std::sort(rates.begin(), rates.end());
    // With 5 runs the sorted index is 2; with an even count this takes the upper of the two middle
    // rates. The runs argument is at least 1, so rates is never empty.
    result.megabytesPerSecond = rates[rates.size() / 2];
    return result;
}

std::uint32_t ZlibCrc32(const unsigned char *data, std::size_t size)
{
    // crc32_z with a null buffer yields zlib's starting value, which seeds the real pass.
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), data, size));
}

long PositiveArgument(int argc, char **argv, int index, long fallback)
{
    if (argc <= index)
        return fallback;
    const long value = std::strtol(argv[index], nullptr, 10);
    // Text without digits parses as 0, so it and any negative value fall back.
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const long mebibytes = PositiveArgument(argc, argv, 1, 256);
    const int runs = static_cast<int>(PositiveArgument(argc, argv, 2, 5));
    // Shifting by 20 turns MiB into bytes: 256 becomes 268435456.
    const std::vector<unsigned char> buffer = RandomBuffer(std::size_t(mebibytes) << 20);

    const Measurement ours = Measure(buffer, runs, [](const unsigned char *data, std::size_t size) {
        return Crc32(data, size);
    });
    const Measurement zlib = Measure(buffer, runs, ZlibCrc32);

    std::printf("buffer      %ld MiB, median of %d runs\n", mebibytes, runs);
    std::printf("Crc32       %.1f MB/s\n", ours.megabytesPerSecond);
    std::printf("zlib crc32  %.1f MB/s\n", zlib.megabytesPerSecond);
    std::printf("ratio       %.2f\n", ours.megabytesPerSecond / zlib.megabytesPerSecond);
    // The rates are printed before this check, so a mismatch still shows both throughputs.
    if (ours.crc != zlib.crc) {
        std::printf("MISMATCH    %08X against %08X\n", unsigned(ours.crc), unsigned(zlib.crc));
        return 1;
    }
    return 0;
}
