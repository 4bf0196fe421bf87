// SPDX-License-Identifier: GPL-3.0-or-later

// The key prefix index: where a prefix belongs and which key lies where,
// against a plain sorted array of the same keys, while items come and go in
// the ways that split blocks, empty them and pack the index again. A list
// trusts what the index holds, so a fault here would be a wrong find.

#include "store/KeyPrefixIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using TKey = TKeyPrefixIndex::TKey;

bool Less(const TKey& a, const TKey& b)
{
    return a.Order(b) < 0;
}

// Every prefix that the list holds, its neighbours and the ends of the range;
// and the key at every position.
void ExpectIndexHolds(const TKeyPrefixIndex& index, const std::vector<TKey>& keys,
                      const std::string& step)
{
    ASSERT_TRUE(index.InStep(keys.size())) << step;
    std::vector<uint32_t> probes{0, 1, std::numeric_limits<uint32_t>::max() - 1,
                                 std::numeric_limits<uint32_t>::max()};
    for (const TKey& k : keys)
        probes.insert(probes.end(), {k.Prefix - 1, k.Prefix, k.Prefix + 1});
    for (const uint32_t p : probes) {
        const auto expected = static_cast<size_t>(
            std::lower_bound(keys.begin(), keys.end(), TKey{p, 0}, Less) - keys.begin());
        ASSERT_EQ(index.LowerBound(p), expected) << step << ", prefix " << p;
        TKey there{0xDEAD, 0xBEEF};
        ASSERT_EQ(index.LowerBound(p, there), expected) << step << ", prefix " << p;
        if (expected < keys.size()) {
            ASSERT_EQ(there.Prefix, keys[expected].Prefix) << step << ", prefix " << p;
            ASSERT_EQ(there.Tail, keys[expected].Tail) << step << ", prefix " << p;
        }
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(index.KeyAt(i).Prefix, keys[i].Prefix) << step << ", at " << i;
        ASSERT_EQ(index.KeyAt(i).Tail, keys[i].Tail) << step << ", at " << i;
    }
}

TEST(KeyPrefixIndex, HoldsTheKeysThroughInsertsAndErases)
{
    // Few distinct prefixes make long runs of equal ones across blocks; the
    // largest prefix is also what fills a block's unused places.
    const uint32_t prefixes[] = {0, 7, 8, 1000, 1000, 0x41424344, 0xFFFFFFFE, 0xFFFFFFFF};
    const uint64_t tails[] = {0, 1, 0x4100, 0x4101, ~uint64_t{0}};
    for (const bool withTails : {false, true}) {
        SCOPED_TRACE(withTails ? "with tails" : "prefixes only");
        std::mt19937 random(21);
        auto pick = [&random](size_t n) {
            return std::uniform_int_distribution<size_t>(0, n - 1)(random);
        };
        std::vector<TKey> keys;
        TKeyPrefixIndex index(withTails);
        EXPECT_FALSE(index.InStep(0));
        index.Rebuild(0, [](size_t) { return TKey{}; });
        ExpectIndexHolds(index, keys, "empty");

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
                const bool insert = keys.empty() || std::uniform_int_distribution<int>(0, 99)(
                                                        random) < phase.insertPercent;
                if (insert) {
                    const TKey k{prefixes[pick(std::size(prefixes))],
                                 withTails ? tails[pick(std::size(tails))] : 0};
                    // Among equal keys the list may insert anywhere in their run.
                    const auto low = std::lower_bound(keys.begin(), keys.end(), k, Less);
                    const auto high = std::upper_bound(keys.begin(), keys.end(), k, Less);
                    const size_t at = static_cast<size_t>(low - keys.begin()) +
                                      pick(static_cast<size_t>(high - low) + 1);
                    keys.insert(keys.begin() + static_cast<ptrdiff_t>(at), k);
                    index.Insert(at, k);
                } else {
                    const size_t at = pick(keys.size());
                    keys.erase(keys.begin() + static_cast<ptrdiff_t>(at));
                    index.Erase(at);
                }
                if (step % 50 == 0)
                    ExpectIndexHolds(index, keys, phase.name + std::to_string(step));
            }
            ExpectIndexHolds(index, keys, phase.name);
        }

        index.Rebuild(keys.size(), [&](size_t i) { return keys[i]; });
        ExpectIndexHolds(index, keys, "rebuilt");
        index.Invalidate();
        EXPECT_FALSE(index.InStep(keys.size()));
    }
}

TEST(KeyPrefixIndex, TailsOrderTextsAsTheirBytesDo)
{
    // Texts without a zero byte, in ascending byte order; the ones past the
    // eleven bytes the index holds are told apart only by the list.
    const std::vector<std::string> texts = {"",
                                            "A",
                                            "AB",
                                            "ABCD",
                                            "ABCDE",
                                            "ABCDEFGHIJ",
                                            "ABCDEFGHIJK",
                                            "ABCDEFGHIJKA",
                                            "ABCDEFGHIJKZZ",
                                            "ABCDEFGHIJL",
                                            "ABCE",
                                            "\xC3\x89T",
                                            "\xFF\xFF\xFF\xFF\xFF"};
    auto prefix = [](const std::string& t) {
        uint32_t p = 0;
        for (size_t i = 0; i < 4; ++i)
            p = p << 8 | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
        return p;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const TKey a{prefix(texts[i]), TKeyPrefixIndex::TextTail(texts[i])};
        EXPECT_EQ(a.Partial(), texts[i].size() > 11) << texts[i];
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const TKey b{prefix(texts[j]), TKeyPrefixIndex::TextTail(texts[j])};
            // Both past what the index holds and alike as far as it goes: equal to it.
            const int expected = a.Partial() && b.Partial() && a.Tail == b.Tail ? 0 : -1;
            EXPECT_EQ(a.Order(b), expected) << texts[i] << " / " << texts[j];
            EXPECT_EQ(b.Order(a), -expected) << texts[j] << " / " << texts[i];
        }
    }
}

} // namespace
