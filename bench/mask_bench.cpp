// Cost of the pattern test per character of a file name, for the window's
// default masks and for masks that make a backtracking matcher retry every
// split of the text, on names from 10 to 100,000 characters:
//   qs_mask_bench
// The matcher is linear: nanoseconds per character stay flat as names grow.
#include "scan/FileMask.h"

#include <chrono>
#include <cstdio>
#include <string>

int main()
{
    struct Case
    {
        const char *what;
        std::vector<QString> masks;
        char fill, last;
    } cases[] = {
        {"default \"*.sys;*somefilename*\"",
         {QStringLiteral("*.SYS"), QStringLiteral("*SOMEFILENAME*")},
         'a',
         'x'},
        {"\"*a*a*a*a*a*a*a*a*b\" on a...a", {QStringLiteral("*A*A*A*A*A*A*A*A*B")}, 'a', 'a'},
        {"\"*a?a?a?a*b\" on a...a", {QStringLiteral("*A?A?A?A*B")}, 'a', 'a'},
    };
    std::printf("%-36s %10s %12s\n", "masks", "name_len", "ns_per_char");
    for (const Case &c : cases) {
        std::vector<TFileMask> masks;
        for (const QString &m : c.masks)
            masks.emplace_back(m);
        const TMaskMatcher matcher(masks);
        std::vector<TMaskMatcher::Word> state(size_t(matcher.Words()));
        QString scratch;
        for (size_t length : {10, 100, 1000, 10000, 100000}) {
            std::string name(length - 1, c.fill);
            name += c.last;
            const size_t rounds = std::max<size_t>(1, 20000000 / length);
            int hits = 0;
            const auto start = std::chrono::steady_clock::now();
            for (size_t r = 0; r < rounds; ++r) {
                matcher.Start(state.data());
                matcher.FeedUpperName(state.data(), name, scratch);
                hits += matcher.Accepts(state.data());
            }
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("%-36s %10zu %12.2f%s\n", c.what, length, ns / double(rounds * length),
                        hits ? " (matched)" : "");
        }
    }
    return 0;
}
