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

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

float applyOne (const std::string& name, float x)
{
    findActivation (name)->applyInPlace (&x, 1);
    return x;
}

/** The definitions, one value at a time, with the roundings they specify. */
float formula (const std::string& name, float x)
{
    if (name == "Tanh")
        return (float) std::tanh ((double) x);
    if (name == "Hardtanh")
    {
        const float low = x < -1.0f ? -1.0f : x;
        return low > 1.0f ? 1.0f : low;
    }
    if (name == "Fasttanh")
    {
        const float a = std::fabs (x), s = x * x;
        const float numerator = ((a * 0.82122666f + 0.89322984f) * s + (a * 2.4555075f + 2.4555075f)) * x;
        const float denominator = std::fabs ((x * 0.8146427f) * a + x) * (s + 2.4450665f) + 2.4450665f;
        return numerator / denominator;
    }
    if (name == "ReLU")
        return x > 0.0f ? x : 0.0f;
    if (name == "LeakyReLU")
        return x > 0.0f ? x : 0.01f * x;
    const float e = (float) std::exp (-(double) x); // "Sigmoid"
    return 1.0f / (e + 1.0f);
}

const char* const allNames[] = { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "LeakyReLU", "Sigmoid" };

/** Restores the exact tanh whatever a test did to the switch. */
class NamTanhSwitch : public ::testing::Test
{
protected:
    void TearDown() override { useExactTanh(); }
};
} // namespace

TEST (NamActivations, EachFunctionMatchesItsDefinitionOnATableOfInputs)
{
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
    EXPECT_EQ (applyOne ("LeakyReLU", -2.0f), -0.02f);
    EXPECT_EQ (applyOne ("LeakyReLU", 3.0f), 3.0f);
    EXPECT_EQ (applyOne ("ReLU", -2.0f), 0.0f);
    EXPECT_EQ (applyOne ("ReLU", 0.0f), 0.0f);
    EXPECT_EQ (applyOne ("Hardtanh", -5.0f), -1.0f);
    EXPECT_EQ (applyOne ("Hardtanh", 0.5f), 0.5f);
    EXPECT_EQ (applyOne ("Hardtanh", 7.0f), 1.0f);
    EXPECT_EQ (applyOne ("Sigmoid", 0.0f), 0.5f);
    EXPECT_EQ (applyOne ("Tanh", 0.0f), 0.0f);
    EXPECT_EQ (applyOne ("Tanh", 20.0f), 1.0f);
    EXPECT_EQ (applyOne ("Tanh", -20.0f), -1.0f);

    EXPECT_EQ (applyOne ("Fasttanh", 0.0f), 0.0f);
    EXPECT_NEAR (applyOne ("Fasttanh", 1.0f), 0.76184f, 2e-5f);
    EXPECT_NEAR (applyOne ("Fasttanh", 3.0f), 0.99511f, 2e-5f);
    EXPECT_NEAR (applyOne ("Fasttanh", 10.0f), 1.0003f, 1e-4f);
    EXPECT_NEAR (applyOne ("Fasttanh", 100.0f), 1.0067f, 1e-4f);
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
    for (const char* name : { "sse2", "avx2", "avx512f" })
        if (nam::maths::useInstructionSet (name))
            check (name);
    nam::maths::useInstructionSet (original.c_str());
}

TEST (NamActivations, ArrayFormsGiveTheLibraryResultsBitForBit)
{
    forEachInstructionSet ([] (const char* instructionSet) {
    // The fast paths must agree with (float) tanh ((double) x) and the sigmoid definition for
    // every float; check an even spread over the whole float range plus awkward values.
    const uint32_t stride = NAM_TEST_SLOW_BUILD ? 40009u : 1031u;
    constexpr int run = 256;
    long checked = 0, differing = 0;

    auto check = [&] (std::vector<float> values)
    {
        auto tanhValues = values, sigmoidValues = values;
        nam::maths::exactTanh (tanhValues.data(), (long) tanhValues.size());
        nam::maths::exactSigmoid (sigmoidValues.data(), (long) sigmoidValues.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            const float x = values[i];
            const float t = (float) std::tanh ((double) x);
            const float s = 1.0f / ((float) std::exp (-(double) x) + 1.0f);
            if (! sameBits (tanhValues[i], t) && ! (std::isnan (t) && std::isnan (tanhValues[i])))
                ++differing;
            if (! sameBits (sigmoidValues[i], s) && ! (std::isnan (s) && std::isnan (sigmoidValues[i])))
                ++differing;
            ++checked;
        }
    };

    for (uint64_t start = 0; start + run < 0x100000000ull; start += (uint64_t) stride * run)
    {
        std::vector<float> values (run);
        for (int i = 0; i < run; ++i)
        {
            const uint32_t bits = (uint32_t) (start + (uint64_t) i * 7919u);
            std::memcpy (&values[(size_t) i], &bits, sizeof (float));
        }
        check (values);
    }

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

    EXPECT_GT (checked, 10000);
    EXPECT_EQ (differing, 0) << "on " << instructionSet;
    });
}

TEST (NamActivations, BlockProductSumsInOneOrderOnEveryInstructionSet)
{
    // Every lane width, rows left over for the one-value path, columns not a multiple of the pass width.
    namtest::Noise noise (5);
    auto fill = [&] (size_t count) {
        std::vector<float> values (count);
        for (auto& v : values)
            v = (float) noise.next();
        return values;
    };

    for (int rows : { 1, 3, 4, 5, 8, 12, 16, 24, 27 })
    {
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
                for (int j = 0; j < depthA; ++j)
                    sum = sum + a[(size_t) (j * rows + r)] * inputA[(size_t) (t * stride + j)];
                for (int j = 0; j < depthB; ++j)
                    sum = sum + b[(size_t) (j * rows + r)] * inputB[(size_t) (t * depthB + j)];
                expected[(size_t) (t * rows + r)] = residual[(size_t) (t * rows + r)] + sum;
            }

        forEachInstructionSet ([&] (const char* instructionSet) {
            std::vector<float> output ((size_t) (rows * frames));
            nam::maths::blockProduct (rows, frames, bias.data(), terms, 2, residual.data(), rows, output.data(), rows);
            EXPECT_EQ (output, expected) << rows << " rows on " << instructionSet;
        });
    }
}

TEST (NamActivations, RegistryHoldsSixDistinctObjectsByExactName)
{
    auto& registry = activationRegistry();
    ASSERT_EQ (registry.size(), 6u);

    EXPECT_EQ (typeid (*findActivation ("Tanh")), typeid (ActivationTanh));
    EXPECT_EQ (typeid (*findActivation ("Hardtanh")), typeid (ActivationHardTanh));
    EXPECT_EQ (typeid (*findActivation ("Fasttanh")), typeid (ActivationFastTanh));
    EXPECT_EQ (typeid (*findActivation ("ReLU")), typeid (ActivationReLU));
    EXPECT_EQ (typeid (*findActivation ("LeakyReLU")), typeid (ActivationLeakyReLU));
    EXPECT_EQ (typeid (*findActivation ("Sigmoid")), typeid (ActivationSigmoid));

    for (const char* unknown : { "", "tanh", "Relu", "Sigmoid " })
        EXPECT_EQ (findActivation (unknown), nullptr) << unknown;
    EXPECT_EQ (registry.size(), 6u);
}

TEST (NamActivations, BlockFormsTouchExactlyTheirElements)
{
    Eigen::MatrixXf matrix = Eigen::MatrixXf::Constant (3, 4, -2.0f);
    findActivation ("ReLU")->applyToMatrix (matrix);
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 12);

    matrix.setConstant (-2.0f);
    findActivation ("ReLU")->applyToBlock (matrix.middleCols (2, 2));
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 6);
    EXPECT_TRUE ((matrix.leftCols (2).array() == -2.0f).all());

    // A strided block (rows 1..2 of columns 1..3) changes only those six elements.
    matrix.setConstant (-2.0f);
    findActivation ("ReLU")->applyToBlock (matrix.block (1, 1, 2, 3));
    EXPECT_EQ ((matrix.array() == 0.0f).count(), 6);
    EXPECT_TRUE ((matrix.row (0).array() == -2.0f).all());
    EXPECT_TRUE ((matrix.col (0).array() == -2.0f).all());
}

TEST_F (NamTanhSwitch, RationalTanhRedirectsNewLookupsAndComesBack)
{
    Activation* exact = findActivation ("Tanh");
    useRationalTanh();
    EXPECT_TRUE (rationalTanhActive.load());
    EXPECT_EQ (findActivation ("Tanh"), findActivation ("Fasttanh"));

    useRationalTanh(); // twice: the exact object stays saved
    useExactTanh();
    EXPECT_FALSE (rationalTanhActive.load());
    EXPECT_EQ (findActivation ("Tanh"), exact);

    useExactTanh(); // harmless when already exact
    EXPECT_EQ (findActivation ("Tanh"), exact);
}
