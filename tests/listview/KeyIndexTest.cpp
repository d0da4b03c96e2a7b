// The row store's key index against std::unordered_map: random insertions, duplicate probes,
// removals and look-ups, on tables small enough that probe runs wrap past the end (where the
// backward shift of a removal must still pull the right entries into the hole), on a table
// reserved for a known count and one that grows key by key.

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "platform/listview/detail/KeyIndex.h"

using namespace zt;
using zt::detail::KeyIndex;

namespace {

void runAgainstMap(uint32_t seed, size_t keyRange, size_t reserved, int steps) {
    std::mt19937 rng(seed);
    KeyIndex index;
    if (reserved) index.reserve(reserved);
    std::unordered_map<Text, uint32_t> model;
    std::vector<Text> keyOfSlot;
    auto keyOf = [&](uint32_t slot) { return TextView(keyOfSlot[slot]); };
    for (int step = 0; step < steps; ++step) {
        const Text key = u"k" + Text(1, static_cast<char16_t>(u'a' + rng() % keyRange % 26)) +
                         Text(rng() % keyRange / 26, u'x');
        const auto it = model.find(key);
        switch (rng() % 3) {
            case 0: {  // a new row with that key, refused when a row holds it
                const auto slot = static_cast<uint32_t>(keyOfSlot.size());
                keyOfSlot.push_back(key);
                const uint32_t holder = index.insertUnique(key, slot, keyOf);
                ASSERT_EQ(holder, it == model.end() ? KeyIndex::kNone : it->second) << step;
                if (it == model.end()) model.emplace(key, slot);
                break;
            }
            case 1:
                if (it != model.end()) {
                    index.erase(key, it->second);
                    model.erase(it);
                }
                break;
            default:
                ASSERT_EQ(index.find(key, keyOf), it == model.end() ? KeyIndex::kNone : it->second)
                    << step;
        }
        ASSERT_EQ(index.size(), model.size()) << step;
    }
    for (const auto& [key, slot] : model) ASSERT_EQ(index.find(key, keyOf), slot);
}

TEST(KeyIndex, AgreesWithAMapThroughInsertionsRemovalsAndGrowth) {
    struct Case {
        size_t keyRange, reserved;
    };
    // A few keys in the smallest table (runs wrap), a table grown key by key, one reserved for
    // what it will hold and one reserved for less.
    for (const Case c : {Case{12, 0}, Case{3000, 0}, Case{3000, 1500}, Case{3000, 100}}) {
        SCOPED_TRACE(testing::Message() << c.keyRange << " keys, reserved " << c.reserved);
        for (uint32_t seed = 1; seed <= 20; ++seed)
            runAgainstMap(seed, c.keyRange, c.reserved, 4000);
        if (HasFatalFailure()) return;
    }
}

TEST(KeyIndex, AReservedTableHoldsItsCountWithoutGrowing) {
    KeyIndex index;
    index.reserve(1000);
    const size_t bytes = index.bytes();
    std::vector<Text> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(u"~" + Text(1, static_cast<char16_t>(u'0' + i % 10)) +
                       Text(i / 10 + 1, u'7'));
    auto keyOf = [&](uint32_t slot) { return TextView(keys[slot]); };
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(index.insertUnique(keys[i], i, keyOf), KeyIndex::kNone);
    EXPECT_EQ(index.bytes(), bytes);
    EXPECT_LE(bytes, 1000u * 9 * 3 / 2 + 64);  // a load of 2/3, not the next power of two
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(index.find(keys[i], keyOf), i);
}

}  // namespace
