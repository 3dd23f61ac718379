// The floor under listing a collection: opens each named file, reads it whole into a buffer
// that every file reuses, and closes it, on as many threads as asked. Prints the seconds taken.
// Usage: read_floor THREADS LIST (names ending in NUL bytes)
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_floor THREADS LIST\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    std::ifstream list(argv[2], std::ios::binary);
    const std::string names((std::istreambuf_iterator<char>(list)), {});
    std::vector<const char*> files;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        files.push_back(names.data() + at);
    }
    std::atomic<std::size_t> next = 0;
    std::atomic<std::uint64_t> bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            std::vector<char> buffer(1 << 20);
            std::uint64_t read = 0;
            for (std::size_t i; (i = next++) < files.size();) {
                const int fd = ::open(files[i], O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    continue;
                }
                for (ssize_t count; (count = ::read(fd, buffer.data(), buffer.size())) > 0;) {
                    read += static_cast<std::uint64_t>(count);
                }
                ::close(fd);
            }
            bytes += read;
        });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", seconds);
    std::fprintf(stderr, "read_floor: %zu files, %llu bytes\n", files.size(),
                 static_cast<unsigned long long>(bytes.load()));
    return 0;
}
