// The floor of reading a game.json (BareParse.h): `bare_parse FILE` prints
// how many values it read; status 1 when the file cannot be mapped or is
// not JSON.
#include <cstdio>

#include "BareParse.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int64_t values = taleon::bench::BareParse(argv[1]);
    if (values < 0) {
        std::fprintf(stderr, "error: %s: cannot be mapped or is not JSON\n", argv[1]);
        return 1;
    }
    std::printf("%lld values\n", static_cast<long long>(values));
    return 0;
}
