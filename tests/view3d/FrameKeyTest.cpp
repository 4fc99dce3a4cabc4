// The digest a kept picture is filed under tells apart inputs that differ in any value, in the
// order of the values, in where texts and blocks end, and in a single bit; the same inputs give
// the same digest.

#include "view3d/model/FrameKey.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct PairCase {
    const char* what;
    std::function<void(FrameKey&)> first, second;
};

class FrameKeyPairs : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(FrameKeyPairs, DifferentInputsGiveDifferentDigests)
{
    FrameKey a, b;
    GetParam().first(a);
    GetParam().second(b);
    EXPECT_NE(a.Value(), b.Value());
}

const unsigned char zeros[9] = {};
const unsigned char oneBit[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0x80};

INSTANTIATE_TEST_SUITE_P(
    FrameKey, FrameKeyPairs,
    ::testing::Values(
        PairCase{"two numbers swapped", [](FrameKey& k) { k.Add(1).Add(2); }, [](FrameKey& k) { k.Add(2).Add(1); }},
        PairCase{"a text split elsewhere", [](FrameKey& k) { k.AddText(L"ab").AddText(L"c"); },
                 [](FrameKey& k) { k.AddText(L"a").AddText(L"bc"); }},
        PairCase{"an empty text more", [](FrameKey& k) { k.AddText(L"a"); },
                 [](FrameKey& k) { k.AddText(L"a").AddText(L""); }},
        PairCase{"a block of zeros one byte longer", [](FrameKey& k) { k.AddBytes(zeros, 8); },
                 [](FrameKey& k) { k.AddBytes(zeros, 9); }},
        PairCase{"the last bit of a block's tail", [](FrameKey& k) { k.AddBytes(zeros, 9); },
                 [](FrameKey& k) { k.AddBytes(oneBit, 9); }},
        PairCase{"a double's last bit", [](FrameKey& k) { k.Add(0.1); },
                 [](FrameKey& k) { k.Add(std::nextafter(0.1, 1.0)); }},
        PairCase{"zero and minus zero", [](FrameKey& k) { k.Add(0.0); }, [](FrameKey& k) { k.Add(-0.0); }},
        PairCase{"a flag", [](FrameKey& k) { k.Add(false); }, [](FrameKey& k) { k.Add(true); }},
        PairCase{"nothing and a zero", [](FrameKey&) {}, [](FrameKey& k) { k.Add(0); }},
        PairCase{"another start", [](FrameKey& k) { k = FrameKey(1); }, [](FrameKey& k) { k = FrameKey(2); }}),
    [](const ::testing::TestParamInfo<PairCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(FrameKey, TheSameInputsGiveTheSameDigest)
{
    const std::vector<double> pose = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5, 0, -1, 1};
    auto digest = [&] {
        FrameKey k;
        k.Add(42).AddText(L"bShowShadow").AddText(L"1").AddBytes(pose.data(), pose.size() * sizeof(double));
        return k.Value();
    };
    EXPECT_EQ(digest(), digest());
}

// Each of the 64 bits of a value changes the digest of a long run of inputs: no bit of an input
// is lost however many follow it.
TEST(FrameKey, EveryBitOfAnEarlyValueCounts)
{
    auto digest = [](uint64_t first) {
        FrameKey k;
        k.Add(first);
        for (int i = 0; i < 1000; ++i)
            k.Add(i);
        return k.Value();
    };
    const uint64_t base = digest(0);
    for (int bit = 0; bit < 64; ++bit)
        EXPECT_NE(digest(uint64_t{1} << bit), base) << "bit " << bit;
}

} // namespace
