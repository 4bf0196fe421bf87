// SPDX-License-Identifier: GPL-3.0-or-later

// The key prefix index: where a prefix belongs, against std::lower_bound over
// the same prefixes in a plain array, while items come and go in the ways that
// split blocks, empty them and pack the index again. A list checks what the
// index says against its records and falls back on bisecting them, so a fault
// here would only slow a list down: it is caught here.

#include "store/KeyPrefixIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Every prefix that the list holds, its neighbours, and the ends of the range.
void ExpectLowerBounds(const TKeyPrefixIndex& index, const std::vector<uint32_t>& prefixes,
                       const char* step)
{
    ASSERT_TRUE(index.InStep(prefixes.size())) << step;
    std::vector<uint32_t> probes{0, 1, std::numeric_limits<uint32_t>::max() - 1,
                                 std::numeric_limits<uint32_t>::max()};
    for (const uint32_t p : prefixes)
        probes.insert(probes.end(), {p - 1, p, p + 1});
    for (const uint32_t p : probes) {
        const auto expected = static_cast<size_t>(
            std::lower_bound(prefixes.begin(), prefixes.end(), p) - prefixes.begin());
        ASSERT_EQ(index.LowerBound(p), expected) << step << ", prefix " << p;
    }
}

TEST(KeyPrefixIndex, FindsWhereAPrefixBelongsThroughInsertsAndErases)
{
    // Few distinct prefixes make long runs of equal ones across blocks; the
    // largest prefix is also what fills a block's unused places.
    const uint32_t values[] = {0, 7, 8, 1000, 1000, 0x41424344, 0xFFFFFFFE, 0xFFFFFFFF};
    std::mt19937 random(21);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    std::vector<uint32_t> prefixes;
    TKeyPrefixIndex index;
    EXPECT_FALSE(index.InStep(0));
    index.Rebuild(0, [](size_t) { return 0u; });
    ExpectLowerBounds(index, prefixes, "empty");

    struct Phase
    {
        const char* name;
        int steps;
        int insertPercent;
    };
    // Growth splits blocks, shrinking empties them and packs the index again.
    const Phase phases[] = {{"growing", 1500, 90}, {"shrinking", 1450, 5}, {"mixed", 800, 50}};
    for (const Phase& phase : phases) {
        for (int step = 0; step < phase.steps; ++step) {
            const bool insert = prefixes.empty() || std::uniform_int_distribution<int>(0, 99)(
                                                        random) < phase.insertPercent;
            if (insert) {
                const uint32_t p = values[pick(random)];
                // Among equal prefixes the list may insert anywhere in their run.
                const auto low = std::lower_bound(prefixes.begin(), prefixes.end(), p);
                const auto high = std::upper_bound(prefixes.begin(), prefixes.end(), p);
                const auto at = static_cast<size_t>(low - prefixes.begin()) +
                                std::uniform_int_distribution<size_t>(
                                    0, static_cast<size_t>(high - low))(random);
                prefixes.insert(prefixes.begin() + static_cast<ptrdiff_t>(at), p);
                index.Insert(at, p);
            } else {
                const size_t at =
                    std::uniform_int_distribution<size_t>(0, prefixes.size() - 1)(random);
                prefixes.erase(prefixes.begin() + static_cast<ptrdiff_t>(at));
                index.Erase(at);
            }
            if (step % 50 == 0)
                ExpectLowerBounds(index, prefixes, phase.name);
        }
        ExpectLowerBounds(index, prefixes, phase.name);
    }

    index.Rebuild(prefixes.size(), [&](size_t i) { return prefixes[i]; });
    ExpectLowerBounds(index, prefixes, "rebuilt");
    index.Invalidate();
    EXPECT_FALSE(index.InStep(prefixes.size()));
}

} // namespace
