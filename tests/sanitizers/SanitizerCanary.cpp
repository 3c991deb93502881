// A program with one deliberate fault of the kind named on its command line, so that the suite
// shows that a sanitizer report fails a test: leak, heap-overflow, undefined (signed overflow),
// race (two threads writing one plain variable).

#include <cstdio>
#include <cstring>
#include <thread>

namespace {
int shared = 0;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    volatile int index = 4;
    if (std::strcmp(argv[1], "leak") == 0) {
        int* volatile leaked = new int[4];
        leaked[0] = index;
        leaked = nullptr;
        return 0;
    }
    if (std::strcmp(argv[1], "heap-overflow") == 0) {
        int* block = new int[4];
        block[index] = 1;
        const int read = block[index];
        delete[] block;
        return read == 1 ? 0 : 3;
    }
    if (std::strcmp(argv[1], "undefined") == 0) {
        volatile int large = 0x7fffffff;
        const int sum = large + index;
        std::printf("%d\n", sum);
        return 0;
    }
    if (std::strcmp(argv[1], "race") == 0) {
        std::thread other([] {
            for (int i = 0; i < 1000; ++i) ++shared;
        });
        for (int i = 0; i < 1000; ++i) ++shared;
        other.join();
        std::printf("%d\n", shared);
        return 0;
    }
    return 2;
}
