/*
 * Checks the activation functions, both as objects found by name and as array routines in
 * nam::maths, against references worked out here. The exact forms must match the double precision
 * library results bit for bit, while the fast forms need only stay within an error bound. The
 * block products are compared with a plain loop, or with themselves run one column at a time. Most
 * of the nam::maths checks go through forEachInstructionSet, which switches a shared setting and
 * puts it back afterwards. The last test changes which object the name Tanh finds, so its fixture
 * restores the exact one.
 */
#include "NamTestSupport.h"

#include "models/nam/NamVectorMaths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <typeinfo>

using namespace nam::activations;

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// Compares bit patterns because == takes 0.0f and -0.0f as equal and a NaN as unequal to itself.
// Two NaNs match here only if their sign and payload agree as well.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Works on its own copy of x, as an array of length one. The name must be registered, since
// findActivation returns null for others.
float applyOne (const std::string& name, float x)
{
    findActivation (name)->applyInPlace (&x, 1);
    return x;
}

/** The definitions, one value at a time, with the roundings they specify. */
float formula (const std::string& name, float x)
{
    // The function is evaluated in double and rounded once to float; a float tanh could differ in
    // the last bit.
    if (name == "Tanh")
        return (float) std::tanh ((double) x);
    if (name == "Hardtanh")
    {
        // NaN fails both comparisons and so passes through unchanged; the same test written the
        // other way round would turn it into a limit.
        const float low = x < -1.0f ? -1.0f : x;
        return low > 1.0f ? 1.0f : low;
    }
    if (name == "Fasttanh")
    {
        // The grouping of the operations is part of the definition: regrouping them can change the
        // last bit and break the bitwise comparison. For infinite input both parts become infinite
        // and the quotient is NaN.
        const float a = std::fabs (x), s = x * x;
        const float numerator = ((a * 0.82122666f + 0.89322984f) * s + (a * 2.4555075f + 2.4555075f)) * x;
        const float denominator = std::fabs ((x * 0.8146427f) * a + x) * (s + 2.4450665f) + 2.4450665f;
        return numerator / denominator;
    }
    // Anything not above zero gives +0, including NaN and -0.0f.
    if (name == "ReLU")
        return x > 0.0f ? x : 0.0f;
    if (name == "LeakyReLU")
        return x > 0.0f ? x : 0.01f * x;
    // The exponential is rounded to float before the division. For x = -100 it is too large for a
    // float and becomes infinity, so the result is 0.
    const float e = (float) std::exp (-(double) x); // "Sigmoid"
    return 1.0f / (e + 1.0f);
}

const char* const allNames[] = { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "LeakyReLU", "Sigmoid" };

/** Restores the exact tanh whatever a test did to the switch. */
class NamTanhSwitch : public ::testing::Test
{
protected:
    // The switch is global: left on the rational form, the bitwise checks of Tanh in other tests
    // would fail.
    void TearDown() override { useExactTanh(); }
};
} // namespace

TEST (NamActivations, EachFunctionMatchesItsDefinitionOnATableOfInputs)
{
    // Includes both zeros, whose sign must survive where the definition keeps it, a subnormal
    // (1e-40f) and both ends of the range.
    const float inputs[] = { -100.0f, -10.0f, -3.0f, -1.0f, -0.5f, -1e-5f, -0.0f, 0.0f, 1e-5f,
                             0.5f,    1.0f,   3.0f,  10.0f, 100.0f, 1e-40f, -FLT_MAX, FLT_MAX, -infinity, infinity };

    for (const char* name : allNames)
    {
        std::vector<float> values (std::begin (inputs), std::end (inputs));
        findActivation (name)->applyInPlace (values.data(), (long) values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE (sameBits (values[i], formula (name, inputs[i])))
                << name << "(" << inputs[i] << ") gave " << values[i] << ", expected " << formula (name, inputs[i]);
    }
}

TEST (NamActivations, KnownValuesAndShapes)
{
    // Exact equality is fair here: doubling loses nothing in binary, and 0.02f is exactly twice
    // 0.01f.
    EXPECT_EQ (applyOne ("LeakyReLU", -2.0f), -0.02f);
    EXPECT_EQ (applyOne ("LeakyReLU", 3.0f), 3.0f);
    EXPECT_EQ (applyOne ("ReLU", -2.0f), 0.0f);
    EXPECT_EQ (applyOne ("ReLU", 0.0f), 0.0f);
    EXPECT_EQ (applyOne ("Hardtanh", -5.0f), -1.0f);
    EXPECT_EQ (applyOne ("Hardtanh", 0.5f), 0.5f);
    EXPECT_EQ (applyOne ("Hardtanh", 7.0f), 1.0f);
    EXPECT_EQ (applyOne ("Sigmoid", 0.0f), 0.5f);
    EXPECT_EQ (applyOne ("Tanh", 0.0f), 0.0f);
    // tanh(20) lies about 8.5e-18 below 1, less than a double can show there, so the result is
    // exactly 1.
    EXPECT_EQ (applyOne ("Tanh", 20.0f), 1.0f);
    EXPECT_EQ (applyOne ("Tanh", -20.0f), -1.0f);

    EXPECT_EQ (applyOne ("Fasttanh", 0.0f), 0.0f);
    EXPECT_NEAR (applyOne ("Fasttanh", 1.0f), 0.76184f, 2e-5f);
    EXPECT_NEAR (applyOne ("Fasttanh", 3.0f), 0.99511f, 2e-5f);
    // The rational form does not level off at 1. It creeps towards 0.82122666 / 0.8146427, about
    // 1.008, so its result must not be taken as bounded by 1.
    EXPECT_NEAR (applyOne ("Fasttanh", 10.0f), 1.0003f, 1e-4f);
    EXPECT_NEAR (applyOne ("Fasttanh", 100.0f), 1.0067f, 1e-4f);
    // Odd symmetry holds exactly, because the sign of x reaches only the numerator; the
    // denominator takes absolute values and squares.
    for (float x : { 0.1f, 0.7f, 2.5f, 8.56f, 50.0f })
        EXPECT_EQ (applyOne ("Fasttanh", -x), -applyOne ("Fasttanh", x));
}

TEST (NamActivations, NaNStaysNaNExceptUnderReLU)
{
    for (const char* name : allNames)
    {
        const float result = applyOne (name, notANumber);
        if (std::string (name) == "ReLU")
            EXPECT_EQ (result, 0.0f);
        else
            EXPECT_TRUE (std::isnan (result)) << name;
    }
}

/** Runs a check once per instruction set the processor has, restoring the default after. */
void forEachInstructionSet (const std::function<void (const char*)>& check)
{
    const std::string original = nam::maths::vectorInstructionSet();
    // useInstructionSet reports whether the set was taken, and a refused one is skipped, so the
    // number of passes depends on the machine.
    for (const char* name : { "sse2", "avx2", "avx512f" })
        if (nam::maths::useInstructionSet (name))
            check (name);
    // A failed ASSERT inside check returns only from that lambda, so the restore still runs.
    nam::maths::useInstructionSet (original.c_str());
}

/** count values from noise. */
std::vector<float> draw (namtest::Noise& noise, size_t count)
{
    std::vector<float> values (count);
    for (auto& v : values)
        v = (float) noise.next();
    return values;
}

/** An even spread over every float bit pattern (both signs, subnormals, infinities, NaNs), in runs
    of 256 values. */
void forSpreadOfFloats (const std::function<void (const std::vector<float>&)>& check)
{
    // Runs start stride * 256 bit patterns apart. With 1031 that is 263936, giving 16273 runs or
    // about 4.2 million values; with 40009 it is 420 runs or 107520 values.
    const uint32_t stride = NAM_TEST_SLOW_BUILD ? 40009u : 1031u;
    constexpr int run = 256;
    // A 64-bit counter, since a 32-bit one would wrap before reaching the bound and the loop would
    // not end.
    for (uint64_t start = 0; start + run < 0x100000000ull; start += (uint64_t) stride * run)
    {
        std::vector<float> values (run);
        for (int i = 0; i < run; ++i)
        {
            // Neighbours lie 7919 patterns apart, so a run mixes different magnitudes instead of
            // near-equal values. In the last runs the sum passes 2^32 and the cast wraps it round
            // to small patterns.
            const uint32_t bits = (uint32_t) (start + (uint64_t) i * 7919u);
            std::memcpy (&values[(size_t) i], &bits, sizeof (float));
        }
        check (values);
    }
}

TEST (NamActivations, ArrayFormsGiveTheLibraryResultsBitForBit)
{
    forEachInstructionSet ([] (const char* instructionSet) {
    // The fast paths must agree with (float) tanh ((double) x) and the sigmoid definition for
    // every float; check an even spread over the whole float range plus awkward values.
    long checked = 0, differing = 0;

    auto check = [&] (std::vector<float> values)
    {
        // The routines work in place, so each gets its own copy and the inputs stay available for
        // the reference.
        auto tanhValues = values, sigmoidValues = values;
        nam::maths::exactTanh (tanhValues.data(), (long) tanhValues.size());
        nam::maths::exactSigmoid (sigmoidValues.data(), (long) sigmoidValues.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            const float x = values[i];
            const float t = (float) std::tanh ((double) x);
            const float s = 1.0f / ((float) std::exp (-(double) x) + 1.0f);
            // Two NaNs count as equal whatever their bits, but a zero must have the right sign.
            if (! sameBits (tanhValues[i], t) && ! (std::isnan (t) && std::isnan (tanhValues[i])))
                ++differing;
            if (! sameBits (sigmoidValues[i], s) && ! (std::isnan (s) && std::isnan (sigmoidValues[i])))
                ++differing;
            ++checked;
        }
    };

    forSpreadOfFloats (check);

    // Several values sit where exp(-x) changes kind as a float: 87 gives a normal number, 87.5 a
    // subnormal and 104 rounds to 0, while -88.7 still fits and -104 overflows to infinity.
    std::vector<float> awkward { 0.0f, -0.0f, FLT_MIN, -FLT_MIN, 1e-45f, -1e-45f, FLT_MAX, -FLT_MAX,
                                 infinity, -infinity, notANumber,
                                 0x1p-13f, std::nextafter (0x1p-13f, 0.0f), 0.347f, 9.0f, 9.1f, 20.0f, 40.0f,
                                 87.0f, -87.0f, 87.5f, -87.5f, 88.7f, -88.7f, 89.0f, -104.0f, 104.0f };
    check (awkward);

    // Every tail length of the vector loop.
    for (int length = 1; length <= 40; ++length)
    {
        std::vector<float> values ((size_t) length);
        for (int i = 0; i < length; ++i)
            values[(size_t) i] = (float) (i - 20) * 0.37f;
        check (values);
    }

    // Without this, a spread that hardly ran would pass with no differences.
    EXPECT_GT (checked, 10000);
    EXPECT_EQ (differing, 0) << "on " << instructionSet;
    });
}

TEST (NamActivations, BlockProductSumsInOneOrderOnEveryInstructionSet)
{
    // Every lane width, rows left over for the one-value path, columns not a multiple of the pass width.
    namtest::Noise noise (5);
    auto fill = [&] (size_t count) { return draw (noise, count); };

    for (int rows : { 1, 3, 4, 5, 8, 12, 16, 24, 27 })
    {
        // stride is larger than depthA, so two unused values follow each column of inputA. A
        // routine that stepped by the depth would read the wrong frame from the second column on.
        const int frames = 37, depthA = 5, depthB = 3, stride = 7;
        const auto a = fill ((size_t) (rows * depthA)), b = fill ((size_t) (rows * depthB));
        const auto bias = fill ((size_t) rows);
        const auto inputA = fill ((size_t) (stride * frames)), inputB = fill ((size_t) (depthB * frames));
        const auto residual = fill ((size_t) (rows * frames));
        const nam::maths::ProductTerm terms[] = { { a.data(), depthA, inputA.data(), stride },
                                                  { b.data(), depthB, inputB.data(), depthB } };

        // The definition: bias, then each term's depth in order, multiply then add; the residual last.
        std::vector<float> expected ((size_t) (rows * frames));
        for (int t = 0; t < frames; ++t)
            for (int r = 0; r < rows; ++r)
            {
                float sum = bias[(size_t) r];
                // Weights are stored column by column: the one for output r and input j is at j *
                // rows + r. Input columns start at t * stride and output columns at t * rows.
                for (int j = 0; j < depthA; ++j)
                    sum = sum + a[(size_t) (j * rows + r)] * inputA[(size_t) (t * stride + j)];
                for (int j = 0; j < depthB; ++j)
                    sum = sum + b[(size_t) (j * rows + r)] * inputB[(size_t) (t * depthB + j)];
                expected[(size_t) (t * rows + r)] = residual[(size_t) (t * rows + r)] + sum;
            }

        forEachInstructionSet ([&] (const char* instructionSet) {
            std::vector<float> output ((size_t) (rows * frames));
            nam::maths::blockProduct (rows, frames, bias.data(), terms, 2, residual.data(), rows, output.data(), rows);
            // Compared without tolerance. Float addition depends on its order, so a set that
            // summed its lanes differently, or fused multiply and add, would show up here.
            EXPECT_EQ (output, expected) << rows << " rows on " << instructionSet;
        });
    }
}

/** Distance of a float from the true value in units of the last place of the float nearest it
    (below the normal range, in units of the smallest subnormal); 0 when both are NaN. */
double unitsInTheLastPlace (float value, double truth)
{
    // A NaN on one side only counts as an infinite error, which no bound accepts.
    if (std::isnan (truth) || std::isnan (value))
        return std::isnan (truth) && std::isnan (value) ? 0.0 : HUGE_VAL;
    const double magnitude = std::fabs (truth);
    // For a truth of 1.0 the unit is 2^-23, for 0.75 it is 2^-24. Below FLT_MIN the spacing of
    // floats stays at 2^-149, which also keeps the division valid for a truth of 0.
    const double unit = magnitude < FLT_MIN ? 0x1p-149 : std::ldexp (1.0, std::ilogb (magnitude) - 23);
    return std::fabs ((double) value - truth) / unit;
}

TEST (NamActivations, FastFormsStayWithinFourUnitsOfTheDoublePrecisionFunctionsEverywhere)
{
    forEachInstructionSet ([] (const char* instructionSet) {
        constexpr double bound = 4.0;
        double worstTanh = 0.0, worstSigmoid = 0.0;
        float worstTanhInput = 0.0f, worstSigmoidInput = 0.0f;
        long checked = 0;

        auto check = [&] (const std::vector<float>& values) {
            auto tanhValues = values, sigmoidValues = values;
            nam::maths::fastTanh (tanhValues.data(), (long) tanhValues.size());
            nam::maths::fastSigmoid (sigmoidValues.data(), (long) sigmoidValues.size());
            for (size_t i = 0; i < values.size(); ++i)
            {
                // Widened to double so that the reference's own rounding is tiny beside a float's
                // last place.
                const double x = values[i];
                const double tanhError = unitsInTheLastPlace (tanhValues[i], std::tanh (x));
                const double sigmoidError = unitsInTheLastPlace (sigmoidValues[i], 1.0 / (1.0 + std::exp (-x)));
                if (! (tanhError <= worstTanh))
                    worstTanh = tanhError, worstTanhInput = values[i];
                if (! (sigmoidError <= worstSigmoid))
                    worstSigmoid = sigmoidError, worstSigmoidInput = values[i];

                // Each value on its own gives the same bits: nothing depends on the neighbours or the count.
                if (i % 61 == 0)
                {
                    // Two copies, because each call overwrites its element. sameBits is strict for
                    // NaN too, so a NaN must come out alone with the same bits as within the
                    // array.
                    float alone[2] = { values[i], values[i] };
                    nam::maths::fastTanh (&alone[0], 1);
                    nam::maths::fastSigmoid (&alone[1], 1);
                    EXPECT_TRUE (sameBits (alone[0], tanhValues[i]) && sameBits (alone[1], sigmoidValues[i]))
                        << values[i] << " on " << instructionSet;
                }
                ++checked;
            }
        };

        forSpreadOfFloats (check);

        // Densely where the functions bend, then the edges of the ranges and the odd values.
        std::vector<float> dense;
        // The step 2^-9 and all sums up to 12 are exact in float, so the loop meets 12 itself and
        // yields 24 * 512 + 1 = 12289 values.
        for (float x = -12.0f; x <= 12.0f; x += 0x1p-9f)
            dense.push_back (x);
        check (dense);
        check ({ 0.0f, -0.0f, FLT_MIN, -FLT_MIN, 1e-45f, -1e-45f, 1e-40f, -1e-40f, 0x1p-13f, -0x1p-13f, FLT_MAX,
                 -FLT_MAX, infinity, -infinity, notANumber, -notANumber, 0.34657f, 0.34658f, 9.0f, 9.01f, 10.0f,
                 -86.9f, -87.4f, -88.8f, -100.0f, -103.2f, -103.9f, -104.0f, -104.5f, 17.0f, 88.8f, 104.0f });

        // Reached even with the wide stride, whose spread alone gives 107520 values.
        EXPECT_GT (checked, 100000);
        EXPECT_LE (worstTanh, bound) << "tanh at " << worstTanhInput << " on " << instructionSet;
        EXPECT_LE (worstSigmoid, bound) << "sigmoid at " << worstSigmoidInput << " on " << instructionSet;

        // The signs and limits exactly.
        std::vector<float> edges { -0.0f, 0.0f, infinity, -infinity, notANumber };
        auto tanhEdges = edges, sigmoidEdges = edges;
        nam::maths::fastTanh (tanhEdges.data(), (long) edges.size());
        nam::maths::fastSigmoid (sigmoidEdges.data(), (long) edges.size());
        // Checked by bits because EXPECT_EQ would accept either zero for the other.
        EXPECT_TRUE (sameBits (tanhEdges[0], -0.0f) && sameBits (tanhEdges[1], 0.0f)) << instructionSet;
        EXPECT_EQ (tanhEdges[2], 1.0f);
        EXPECT_EQ (tanhEdges[3], -1.0f);
        EXPECT_TRUE (std::isnan (tanhEdges[4]));
        EXPECT_EQ (sigmoidEdges[0], 0.5f);
        EXPECT_EQ (sigmoidEdges[1], 0.5f);
        EXPECT_EQ (sigmoidEdges[2], 1.0f);
        EXPECT_TRUE (sameBits (sigmoidEdges[3], 0.0f)) << instructionSet;
        EXPECT_TRUE (std::isnan (sigmoidEdges[4]));
    });
}

TEST (NamActivations, FastTanhAccumulatingAddsExactlyTheFastTanhToTheSums)
{
    namtest::Noise noise (11);
    forEachInstructionSet ([&] (const char* instructionSet) {
        // 16 and 1024 fill whole vectors at every width used here, while 1, 7 and 33 leave a
        // remainder.
        for (int length : { 1, 7, 16, 33, 1024 })
        {
            std::vector<float> values ((size_t) length), sums ((size_t) length);
            for (int i = 0; i < length; ++i)
                values[(size_t) i] = (float) noise.next() * 6.0f, sums[(size_t) i] = (float) noise.next();
            // sums starts with noise rather than zeros, so a routine that overwrote the sums
            // instead of adding to them would fail.
            auto expected = values, accumulated = values, expectedSums = sums;
            nam::maths::fastTanh (expected.data(), length);
            for (int i = 0; i < length; ++i)
                expectedSums[(size_t) i] += expected[(size_t) i];
            nam::maths::fastTanhAccumulating (accumulated.data(), sums.data(), length);
            // The call has two results: values is replaced by its fast tanh, and the same numbers
            // are added to sums.
            EXPECT_EQ (accumulated, expected) << length << " on " << instructionSet;
            EXPECT_EQ (sums, expectedSums) << length << " on " << instructionSet;
        }
    });
}

TEST (NamActivations, FusedBlockProductKeepsEachColumnIndependentOfTheFrameCount)
{
    namtest::Noise noise (7);
    auto fill = [&] (size_t count) { return draw (noise, count); };

    // Every chunk width, rows left over, strides equal to the rows (the layers' case) and not.
    for (int rows : { 1, 3, 4, 8, 12, 16, 24, 27 })
        for (int strideA : { rows, rows + 3 })
        {
            const int frames = 45, depthA = rows, depthB = 1;
            const auto a = fill ((size_t) (rows * depthA)), b = fill ((size_t) (rows * depthB));
            const auto bias = fill ((size_t) rows);
            const auto inputA = fill ((size_t) (strideA * frames)), inputB = fill ((size_t) frames);
            const auto residual = fill ((size_t) (rows * frames));
            const nam::maths::ProductTerm terms[] = { { a.data(), depthA, inputA.data(), strideA },
                                                      { b.data(), depthB, inputB.data(), depthB } };

            std::vector<float> unfused ((size_t) (rows * frames));
            // Runs on the default instruction set only; the choice does not matter, as
            // blockProduct must give the same bits on all of them.
            nam::maths::blockProduct (rows, frames, bias.data(), terms, 2, residual.data(), rows, unfused.data(), rows);

            forEachInstructionSet ([&] (const char* instructionSet) {
                std::vector<float> whole ((size_t) (rows * frames)), columns ((size_t) (rows * frames));
                nam::maths::fusedBlockProduct (rows, frames, bias.data(), terms, 2, residual.data(), rows, whole.data(),
                                               rows);
                for (int t = 0; t < frames; ++t)
                {
                    // Describes frame t alone: the input pointers move on by t columns and the
                    // frame count below is 1.
                    const nam::maths::ProductTerm column[] = {
                        { a.data(), depthA, inputA.data() + t * strideA, strideA },
                        { b.data(), depthB, inputB.data() + t, depthB } };
                    nam::maths::fusedBlockProduct (rows, 1, bias.data(), column, 2, residual.data() + t * rows, rows,
                                                   columns.data() + t * rows, rows);
                }
                // Exact equality: a frame's result must not depend on how many frames are handled
                // together, or the output would change with the block size.
                EXPECT_EQ (whole, columns) << rows << " rows on " << instructionSet;
                // Fusing rounds once where blockProduct rounds twice, so the two agree only
                // closely. The tolerance grows with the value: 1e-5 near 0, 4e-5 at 3.
                for (size_t i = 0; i < whole.size(); ++i)
                    ASSERT_NEAR (whole[i], unfused[i], 1e-5f * (1.0f + std::fabs (unfused[i])))
                        << rows << " rows on " << instructionSet;
            });
        }
}

TEST (NamActivations, RegistryHoldsSixDistinctObjectsByExactName)
{
    auto& registry = activationRegistry();
    ASSERT_EQ (registry.size(), 6u);

    // typeid on the dereferenced pointer gives the type of the object itself; on the pointer it
    // would give Activation* for all six.
    EXPECT_EQ (typeid (*findActivation ("Tanh")), typeid (ActivationTanh));
    EXPECT_EQ (typeid (*findActivation ("Hardtanh")), typeid (ActivationHardTanh));
    EXPECT_EQ (typeid (*findActivation ("Fasttanh")), typeid (ActivationFastTanh));
    EXPECT_EQ (typeid (*findActivation ("ReLU")), typeid (ActivationReLU));
    EXPECT_EQ (typeid (*findActivation ("LeakyReLU")), typeid (ActivationLeakyReLU));
    EXPECT_EQ (typeid (*findActivation ("Sigmoid")), typeid (ActivationSigmoid));

    for (const char* unknown : { "", "tanh", "Relu", "Sigmoid " })
        EXPECT_EQ (findActivation (unknown), nullptr) << unknown;
    // Still six after the failed lookups, so asking for an unknown name must not insert an entry,
    // as operator[] of a map would.
    EXPECT_EQ (registry.size(), 6u);
}

TEST (NamActivations, BlockFormsTouchExactlyTheirElements)
{
    // ReLU turns each -2 it meets into 0, so counting zeros counts the elements touched.
    Eigen::MatrixXf matrix = Eigen::MatrixXf::Constant (3, 4, -2.0f);
    findActivation ("ReLU")->applyToMatrix (matrix);
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 12);

    matrix.setConstant (-2.0f);
    // Two whole columns of three rows are six adjacent elements in Eigen's column-major storage.
    findActivation ("ReLU")->applyToBlock (matrix.middleCols (2, 2));
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 6);
    EXPECT_TRUE ((matrix.leftCols (2).array() == -2.0f).all());

    // A strided block (rows 1..2 of columns 1..3) changes only those six elements.
    matrix.setConstant (-2.0f);
    findActivation ("ReLU")->applyToBlock (matrix.block (1, 1, 2, 3));
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 6);
    // The count alone would not catch a block treated as one run: six adjacent elements from (1,
    // 1) also make six zeros, but two of them lie in row 0.
    EXPECT_TRUE ((matrix.row (0).array() == -2.0f).all());
    EXPECT_TRUE ((matrix.col (0).array() == -2.0f).all());
}

TEST_F (NamTanhSwitch, RationalTanhRedirectsNewLookupsAndComesBack)
{
    // Kept to show that switching back returns this very object and not another one of its type.
    Activation* exact = findActivation ("Tanh");
    useRationalTanh();
    EXPECT_TRUE (rationalTanhActive.load());
    EXPECT_EQ (findActivation ("Tanh"), findActivation ("Fasttanh"));

    useRationalTanh(); // twice: the exact object stays saved
    // If the second switch had saved what Tanh found at that moment, this would bring back the
    // rational object.
    useExactTanh();
    EXPECT_FALSE (rationalTanhActive.load());
    EXPECT_EQ (findActivation ("Tanh"), exact);

    useExactTanh(); // harmless when already exact
    EXPECT_EQ (findActivation ("Tanh"), exact);
}
