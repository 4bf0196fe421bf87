// SPDX-License-Identifier: GPL-3.0-or-later

// The key prefix index: where a prefix belongs and which key lies where,
// against a plain sorted array of the same keys, while items come and go in
// the ways that split blocks, empty them and pack the index (and the rests of
// its text keys) again. A list trusts what the index holds, so a fault here
// would be a wrong find.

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
    return a.Compare(b) < 0;
}

// Every prefix that the list holds, its neighbours and the ends of the range;
// and the key at every position, its rest included.
void ExpectIndexHolds(const TKeyPrefixIndex& index, const std::vector<TKey>& keys,
                      const std::string& step)
{
    ASSERT_TRUE(index.InStep(keys.size())) << step;
    std::vector<uint32_t> probes{0, 1, std::numeric_limits<uint32_t>::max() - 1,
                                 std::numeric_limits<uint32_t>::max()};
    for (const TKey& k : keys)
        probes.insert(probes.end(), {k.Prefix - 1, k.Prefix, k.Prefix + 1});
    auto expectKey = [&](const TKey& held, size_t at, const std::string& where) {
        ASSERT_EQ(held.Prefix, keys[at].Prefix) << where;
        ASSERT_EQ(held.Tail, keys[at].Tail) << where;
        ASSERT_EQ(held.Rest, keys[at].Rest) << where;
    };
    for (const uint32_t p : probes) {
        const auto expected = static_cast<size_t>(
            std::lower_bound(keys.begin(), keys.end(), TKey{p, 0, {}}, Less) - keys.begin());
        const std::string where = step + ", prefix " + std::to_string(p);
        ASSERT_EQ(index.LowerBound(p), expected) << where;
        TKey there{0xDEAD, 0xBEEF, "stale"};
        ASSERT_EQ(index.LowerBound(p, there), expected) << where;
        if (expected < keys.size())
            expectKey(there, expected, where);
    }
    for (size_t i = 0; i < keys.size(); ++i)
        expectKey(index.KeyAt(i), i, step + ", at " + std::to_string(i));
}

// Texts whose keys share their first four bytes, or all eleven that a tail
// holds and then differ in their rests, and rests of many lengths.
const std::vector<std::string>& KeyTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        const char* const suffixes[] = {"", "0", "5", "~", "0-REV-A", "ZZZZZZZZZZZZZZZZZZZZZZZZ"};
        for (const char* stem : {"", "AB", "ABCD", "ABCDEFG", "ABCDEFGHIJK", "ABCDEFGHIJKL",
                                 "74HCT-BOARD", "\xC3\x89T", "\xFF\xFF\xFF\xFF"})
            for (const char* first : suffixes)
                for (const char* second : suffixes)
                    all.push_back(std::string(stem) + first + second);
        return all;
    }();
    return texts;
}

TEST(KeyPrefixIndex, HoldsTheKeysThroughInsertsAndErases)
{
    // Few distinct prefixes make long runs of equal ones across blocks; the
    // largest prefix is also what fills a block's unused places.
    std::vector<TKey> valueKeys;
    for (const uint32_t p : {0u, 7u, 8u, 1000u, 1000u, 0x41424344u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        valueKeys.push_back({p, 0, {}});
    std::vector<TKey> textKeys;
    for (const std::string& text : KeyTexts())
        textKeys.push_back(TKeyPrefixIndex::TextKey(text));
    for (const bool withTails : {false, true}) {
        SCOPED_TRACE(withTails ? "text keys" : "prefixes only");
        const std::vector<TKey>& candidates = withTails ? textKeys : valueKeys;
        std::mt19937 random(21);
        auto pick = [&random](size_t n) {
            return std::uniform_int_distribution<size_t>(0, n - 1)(random);
        };
        // The rests of these keys lie in KeyTexts(), those the index gives in its own.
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
        // Growth splits blocks, shrinking empties them, packs the index again
        // and leaves most of its rests unused, which packs them.
        const Phase phases[] = {{"growing", 1500, 90}, {"shrinking", 1450, 5}, {"mixed", 800, 50}};
        for (const Phase& phase : phases) {
            for (int step = 0; step < phase.steps; ++step) {
                const bool insert = keys.empty() || std::uniform_int_distribution<int>(0, 99)(
                                                        random) < phase.insertPercent;
                if (insert) {
                    const TKey& k = candidates[pick(candidates.size())];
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
            // Built again from keys it gave, whose rests lie in the index
            // itself in the order they came.
            std::vector<TKey> own;
            for (size_t i = 0; i < keys.size(); ++i)
                own.push_back(index.KeyAt(i));
            index.Rebuild(own.size(), [&](size_t i) { return own[i]; });
            ExpectIndexHolds(index, keys, phase.name + std::string(", rebuilt from itself"));
        }

        index.Rebuild(keys.size(), [&](size_t i) { return keys[i]; });
        ExpectIndexHolds(index, keys, "rebuilt");
        index.Invalidate();
        EXPECT_FALSE(index.InStep(keys.size()));
    }
}

TEST(KeyPrefixIndex, KeysOrderAsTheirTextsDo)
{
    // Texts without a zero byte, in ascending byte order; those past the
    // eleven bytes that prefix and tail hold are told apart by their rests.
    const std::vector<std::string> texts = {"",
                                            "A",
                                            "AB",
                                            "ABCD",
                                            "ABCDE",
                                            "ABCDEFGHIJ",
                                            "ABCDEFGHIJK",
                                            "ABCDEFGHIJKA",
                                            "ABCDEFGHIJKAB",
                                            "ABCDEFGHIJKZZ",
                                            "ABCDEFGHIJL",
                                            "ABCE",
                                            "\xC3\x89T",
                                            "\xFF\xFF\xFF\xFF\xFF"};
    for (size_t i = 0; i < texts.size(); ++i) {
        const TKey a = TKeyPrefixIndex::TextKey(texts[i]);
        EXPECT_EQ(a.Partial(), texts[i].size() > 11) << texts[i];
        EXPECT_EQ(a.Compare(a), 0) << texts[i];
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const TKey b = TKeyPrefixIndex::TextKey(texts[j]);
            // Both partial and alike as far as the tails go: tied until the rests.
            const int tails = a.Partial() && b.Partial() && a.Tail == b.Tail ? 0 : -1;
            EXPECT_EQ(a.Order(b), tails) << texts[i] << " / " << texts[j];
            EXPECT_EQ(b.Order(a), -tails) << texts[j] << " / " << texts[i];
            EXPECT_LT(a.Compare(b), 0) << texts[i] << " / " << texts[j];
            EXPECT_GT(b.Compare(a), 0) << texts[j] << " / " << texts[i];
        }
    }
}

} // namespace
