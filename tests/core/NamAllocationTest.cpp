// Block processing must not allocate once a model is prepared. The test counts the calls to the
// C allocator (which operator new and Eigen use) by interposing malloc, calloc and realloc for
// this test program; the sanitizer builds bring their own allocator, so it is left out there.

#include "NamTestSupport.h"

#include <gtest/gtest.h>

// GCC names the sanitizers with macros, Clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NAM_TEST_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NAM_TEST_OWN_ALLOCATOR 1
#endif

#if ! defined(NAM_TEST_OWN_ALLOCATOR)

#include <atomic>
#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t size);
    void* __libc_calloc (size_t count, size_t size);
    void* __libc_realloc (void* pointer, size_t size);
}

namespace
{
thread_local bool countingAllocations = false;
std::atomic<long> allocationCount { 0 };
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        if (countingAllocations)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        if (countingAllocations)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        if (countingAllocations)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
        return __libc_realloc (pointer, size);
    }
}

namespace
{
/** Allocations made by blocks of the given length after the model was prepared for it. */
long allocationsWhileProcessing (nam::DSP& model, int block, int blocks)
{
    model.prepareForRate (48000.0, block);
    const auto signal = namtest::testSignal (block * (blocks + 1));
    std::vector<float> output (signal.size());
    model.processBlock (signal.data(), output.data(), block); // the first block may size the history

    allocationCount = 0;
    countingAllocations = true;
    for (int i = 1; i <= blocks; ++i)
        model.processBlock (signal.data() + i * block, output.data() + i * block, block);
    countingAllocations = false;
    return allocationCount.load();
}
} // namespace

TEST (NamAllocation, CounterSeesAllocations)
{
    std::vector<float> values;
    allocationCount = 0;
    countingAllocations = true;
    values.resize (100);
    countingAllocations = false;
    EXPECT_EQ (allocationCount.load(), 1);
}

TEST (NamAllocation, PreparedModelsProcessBlocksWithoutAllocating)
{
    const auto standard = namtest::standardWaveNet();
    nam::wavenet::WaveNet wavenet (standard, 0.0f, false, namtest::waveNetWeights (standard, 1), 48000.0);
    EXPECT_EQ (allocationsWhileProcessing (wavenet, 64, 200), 0);
    EXPECT_EQ (allocationsWhileProcessing (wavenet, 10240, 3), 0);

    const std::vector<nam::wavenet::WaveNetLayerGroupConfig> gatedConfig {
        { 1, 1, 4, 12, 3, { 1, 2, 4, 8 }, "Tanh", true, false }, { 12, 1, 1, 4, 3, { 1, 2 }, "ReLU", true, true }
    };
    nam::wavenet::WaveNet gated (gatedConfig, 0.0f, false, namtest::waveNetWeights (gatedConfig, 2), 48000.0);
    EXPECT_EQ (allocationsWhileProcessing (gated, 64, 100), 0);

    for (const char* name : { "wavenet.nam", "lstm.nam" })
    {
        auto model = nam::createNamModel (namtest::describe (namtest::readText (namtest::dataPath (name))));
        EXPECT_EQ (allocationsWhileProcessing (*model, 64, 100), 0) << name;
    }

    const std::vector<int> dilations { 1, 2, 4, 8 };
    const auto count = nam::convnet::ConvNet::expectedWeightCount (4, dilations, false);
    nam::convnet::ConvNet convnet (4, dilations, false, "Tanh", std::vector<float> ((size_t) count, 0.1f), 48000.0);
    EXPECT_EQ (allocationsWhileProcessing (convnet, 64, 100), 0);
}

#endif
