#pragma once

#include "harness/HeapProbe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

namespace kadrel::test {

// Randomised tests draw from a fixed seed, so that every run tries the same
// cases and a failure never comes and goes; KADREL_TEST_SEED (decimal, or hex
// with 0x) names another one, to replay a reported failure or to explore.
inline std::uint32_t randomTestSeed() {
    constexpr std::uint32_t fixedSeed = 20240611;
    const char* const text = std::getenv("KADREL_TEST_SEED");
    if (text == nullptr || *text == '\0') {
        return fixedSeed;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (*end != '\0' || value > UINT32_MAX) {
        ADD_FAILURE() << "KADREL_TEST_SEED=" << text << " is not a 32-bit number";
        return fixedSeed;
    }
    return static_cast<std::uint32_t>(value);
}

template <class T>
T uniform(std::mt19937& engine, T low, T high) {
    return std::uniform_int_distribution<T>(low, high)(engine);
}

// `length` random bytes in a byte container (std::vector<std::uint8_t>,
// std::string).
template <class Bytes>
Bytes randomBytes(std::mt19937& engine, std::size_t length) {
    Bytes bytes(length, 0);
    for (auto& b : bytes) {
        b = static_cast<typename Bytes::value_type>(engine());
    }
    return bytes;
}

// A byte container for a failure message: its size and its bytes in hex.
template <class Bytes>
std::string hexOf(const Bytes& bytes) {
    std::ostringstream text;
    text << bytes.size() << " bytes:" << std::hex << std::setfill('0');
    for (const auto b : bytes) {
        text << ' ' << std::setw(2) << unsigned{static_cast<std::uint8_t>(b)};
    }
    return text.str();
}

namespace detail {

inline int failedPartsOfCurrentTest() {
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result.total_part_count(); ++i) {
        failed += result.GetTestPartResult(i).failed() ? 1 : 0;
    }
    return failed;
}

} // namespace detail

// Runs `count` cases, each drawn and checked by `runCase(engine)` from one
// engine seeded as above. The seed is printed and recorded once, and every
// failure names the seed and the case index, so that running again with that
// seed fails at the same case. A few failing cases are enough to see a fault,
// which tends to fail thousands alike, so the run stops there.
//
// When every case passed, the heap must hold as many blocks at the end as
// after the first case: a call that leaks shows as growth over the thousands
// that follow. The first case is left out because the fakes' recorders and
// GoogleTest's trace stack take their storage when first used.
template <class Case>
void runRandomCases(int count, Case&& runCase) {
    constexpr int maxFailingCases = 3;
    const std::uint32_t seed = randomTestSeed();
    const unsigned printedSeed = seed;
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    ::testing::Test::RecordProperty("cases", count);
    std::printf("%d random cases, seed %u (replay with KADREL_TEST_SEED=%u)\n", count, printedSeed,
                printedSeed);
    std::fflush(stdout);

    std::mt19937 engine(seed);
    std::ptrdiff_t heapAfterFirstCase = 0;
    int failingCases = 0;
    int index = 0;
    for (; index < count && failingCases < maxFailingCases; ++index) {
        const int failedBefore = detail::failedPartsOfCurrentTest();
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(index));
            runCase(engine);
        }
        if (detail::failedPartsOfCurrentTest() > failedBefore) {
            ++failingCases;
        }
        if (index == 0) {
            heapAfterFirstCase = liveHeapBlocks();
        }
    }
    if (failingCases == maxFailingCases && index < count) {
        std::printf("stopped after %d failing cases, at case %d of %d\n", failingCases, index - 1,
                    count);
        return;
    }
    // A failure report takes heap of its own, so the balance means something
    // only when none was made.
    if (failingCases == 0) {
        EXPECT_EQ(liveHeapBlocks(), heapAfterFirstCase)
            << "heap blocks kept over " << count << " cases, seed " << seed;
    }
}

} // namespace kadrel::test
