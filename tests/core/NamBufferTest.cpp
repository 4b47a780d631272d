/*
 * Checks the base of the model code: how a model warms up and stores its rate, how the input
 * history grows and rewinds, and how the linear model, the two convolutions and the weight cursor
 * take in their values. The tests read fields directly, so the storage layout is pinned along with
 * the output. A block goes through the history in a fixed order: appendToHistory writes at
 * historyPosition, the model computes, then advanceHistory moves the position on. Weights from
 * counting() equal their own place in the list, so an expected value tells which entry was read.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using namtest::errorOf;
using namtest::counting;

namespace
{
/** A model that records its blocks, with a chosen warm-up length. */
class RecordingModel : public nam::DSP
{
public:
    explicit RecordingModel (int length) : DSP (48000.0), warmUpSamples (length) {}

    // warmUp() takes the number of samples to run from this override, so each test picks the
    // length through the constructor.
    int warmUpLength() override { return warmUpSamples; }

    void processBlock (const float* input, float* output, int frames) override
    {
        blocks.push_back (frames);
        // Once a nonzero sample has been seen the flag stays false. It is also true when no block
        // arrived at all, so it means something only together with a check of blocks.
        allZero = allZero && std::all_of (input, input + frames, [] (float x) { return x == 0.0f; });
        DSP::processBlock (input, output, frames);
    }

    int warmUpSamples;
    std::vector<int> blocks;
    bool allZero = true;
};
} // namespace

// A length of 0 runs no block, yet the maximum block size still changes from its initial 0 to the
// default of 4096.
TEST (NamDsp, WarmUpOfAModelWithoutWarmUpOnlySetsTheBlockSize)
{
    RecordingModel model (0);
    model.warmUp();
    EXPECT_EQ (model.maximumBlockSize, 4096);
    EXPECT_TRUE (model.blocks.empty());
}

// Warm-up does not shorten its last block: 5000 samples need 4096 + 4096 = 8192, not 4096 + 904.
TEST (NamDsp, WarmUpRunsWholeZeroBlocksUntilTheLengthIsCovered)
{
    RecordingModel model (5000);
    model.warmUp();
    EXPECT_EQ (model.blocks, (std::vector<int> { 4096, 4096 }));
    EXPECT_TRUE (model.allZero);
}

// The warm-up length is 3 in each case. A block of 10240 covers it at once, size 0 falls back to
// one block of 4096, and size -5 needs three blocks of one sample.
TEST (NamDsp, PrepareForRateStoresTheRateAndWarmsUpInItsBlockSize)
{
    struct Case
    {
        int size, expectedMaximum;
        std::vector<int> expectedBlocks;
    };
    const Case cases[] = {
        { 10240, 10240, { 10240 } },
        { 0, 4096, { 4096 } },     // the warm-up replaces 0
        { -5, -5, { 1, 1, 1 } },   // a negative size stays; blocks of one sample
    };

    for (const auto& c : cases)
    {
        RecordingModel model (3);
        model.prepareForRate (-1.0, c.size);
        // The rate is stored as given, even -1.0, so a separate flag and not the value tells
        // whether it is known.
        EXPECT_TRUE (model.runSampleRateKnown);
        EXPECT_EQ (model.runSampleRate, -1.0);
        EXPECT_EQ (model.maximumBlockSize, c.expectedMaximum);
        EXPECT_EQ (model.blocks, c.expectedBlocks) << "size " << c.size;
    }
}

// Asking too early throws, and errorOf hands back the message of the exception for comparison.
TEST (NamDsp, LoudnessIsKnownOnlyOnceStored)
{
    RecordingModel model (0);
    EXPECT_EQ (errorOf ([&] { model.queryLoudness(); }),
               "Asked for loudness of a model that doesn't know how loud it is!");
    model.storeLoudness (-18.5);
    EXPECT_TRUE (model.loudnessKnown);
    EXPECT_EQ (model.queryLoudness(), -18.5);
}

// The base class is a usable pass-through model. Its maximum block size stays 0 because neither
// warmUp nor prepareForRate has run.
TEST (NamDsp, BaseModelCopiesInputToOutput)
{
    nam::DSP model (44100.0);
    const float input[] = { 1.0f, -2.0f, 3.0f };
    float output[3] = {};
    model.processBlock (input, output, 3);
    EXPECT_EQ (std::vector<float> (output, output + 3), std::vector<float> (input, input + 3));
    EXPECT_EQ (model.modelSampleRate, 44100.0);
    EXPECT_EQ (model.maximumBlockSize, 0);
}

// The history starts with 32 x 3 = 96 samples, and writing begins at index 3 so that the first
// sample already has a full field of zeros behind it. A block of 8192 does not fit, so the buffer
// grows to 524288 = 2^19 and is cleared. With a field of 0 the buffer is empty at first, and the
// first append has to size it: 5 samples give 256 = 2^8.
TEST (NamBuffer, HistoryStartsAt32TimesTheFieldAndGrowsToAPowerOfTwoClearingThePast)
{
    nam::Buffer buffer (3, 48000.0);
    EXPECT_EQ (buffer.inputHistory.size(), 96u);
    EXPECT_EQ (buffer.historyPosition, 3);

    buffer.inputHistory[1] = 5.0f; // some past that the growth must drop
    std::vector<float> block (8192, 1.0f);
    buffer.appendToHistory (block.data(), 8192);
    EXPECT_EQ (buffer.inputHistory.size(), 524288u);
    EXPECT_EQ (buffer.inputHistory[1], 0.0f);
    EXPECT_EQ (buffer.inputHistory[3], 1.0f);
    EXPECT_EQ (buffer.inputHistory[3 + 8191], 1.0f);
    // The cell right after the block is still zero, so the append wrote exactly 8192 samples.
    EXPECT_EQ (buffer.inputHistory[3 + 8192], 0.0f);
    EXPECT_EQ (buffer.outputScratch, std::vector<float> (8192, 0.0f));
    EXPECT_EQ (buffer.historyPosition, 3); // the model advances after computing

    nam::Buffer empty (0, 48000.0);
    EXPECT_TRUE (empty.inputHistory.empty());
    empty.appendToHistory (block.data(), 5);
    EXPECT_EQ (empty.inputHistory.size(), 256u);
}

// A rewind moves the newest samples of the field to the front, so the next block can still look
// back across the seam. Here 46 blocks of 2 bring the position to 3 + 92 = 95, and the last three
// samples are 89, 90 and 91.
TEST (NamBuffer, RewindKeepsExactlyTheReceptiveField)
{
    nam::Buffer buffer (3, 48000.0);
    std::vector<float> block (2);
    for (int n = 0; n < 46; ++n)
    {
        block = { (float) (2 * n), (float) (2 * n + 1) };
        buffer.appendToHistory (block.data(), 2);
        buffer.advanceHistory (2);
    }
    // The numbers below hold only for 96 cells; in a grown buffer the next block would fit without
    // a rewind.
    ASSERT_EQ (buffer.inputHistory.size(), 96u);
    EXPECT_EQ (buffer.historyPosition, 95); // sample k sits at 3 + k

    block = { 1000.0f, 1001.0f };
    buffer.appendToHistory (block.data(), 2); // 95 + 2 > 96: rewind first
    EXPECT_EQ (buffer.historyPosition, 3);
    EXPECT_EQ (std::vector<float> (buffer.inputHistory.begin(), buffer.inputHistory.begin() + 5),
               (std::vector<float> { 89.0f, 90.0f, 91.0f, 1000.0f, 1001.0f }));
}

// Weight j multiplies the sample j steps back and the last value is the bias. The impulse
// therefore gives 0.5 + 0.1, 0.25 + 0.1 and 0.125 + 0.1, and at sample 3 it has left the field,
// leaving the bias alone.
TEST (NamLinear, ImpulseResponseIsTheWeightsInFileOrderPlusBias)
{
    nam::Linear model (3, true, { 0.5f, 0.25f, 0.125f, 0.1f }, 48000.0);
    const float input[] = { 1.0f, 0.0f, 0.0f, 0.0f };
    float output[4];
    model.processBlock (input, output, 4);
    EXPECT_FLOAT_EQ (output[0], 0.6f);
    EXPECT_FLOAT_EQ (output[1], 0.35f);
    EXPECT_FLOAT_EQ (output[2], 0.225f);
    EXPECT_FLOAT_EQ (output[3], 0.1f);
    EXPECT_EQ (model.warmUpLength(), 0);
}

// The list must hold exactly one value per sample of the field, plus one with a bias. The range
// check has to come before this count: a field of -1 with a bias would ask for -1 + 1 = 0 values,
// which the empty list provides.
TEST (NamLinear, WrongWeightCountsAndSizesAreRefused)
{
    const std::string mismatch = "Params vector does not match expected size based on architecture parameters";
    EXPECT_EQ (errorOf ([] { nam::Linear (3, true, { 0.5f, 0.25f, 0.125f }, 48000.0); }), mismatch);
    EXPECT_EQ (errorOf ([] { nam::Linear (3, true, { 0.5f, 0.25f, 0.125f, 0.1f, 0.2f }, 48000.0); }), mismatch);
    EXPECT_EQ (errorOf ([] { nam::Linear (3, false, { 0.5f, 0.25f, 0.125f, 0.1f }, 48000.0); }), mismatch);
    EXPECT_EQ (errorOf ([] { nam::Linear (-1, true, {}, 48000.0); }),
               "Model size out of range: receptive_field is -1 (allowed 0 to 65536)");
    EXPECT_EQ (errorOf ([] { nam::Linear (2000000000, false, {}, 48000.0); }),
               "Model size out of range: receptive_field is 2000000000 (allowed 0 to 65536)");
}

// A field of 0 is allowed. The sum over past samples is then empty and the bias alone reaches the
// output.
TEST (NamLinear, ZeroFieldWithBiasOutputsTheConstant)
{
    nam::Linear model (0, true, { 0.75f }, 48000.0);
    const float input[] = { 1.0f, -1.0f, 0.5f };
    float output[3];
    model.processBlock (input, output, 3);
    EXPECT_EQ (std::vector<float> (output, output + 3), std::vector<float> (3, 0.75f));
}

TEST (NamLinear, OutputContinuesAcrossRewindsAndBlockSizes)
{
    const int field = 5;
    std::vector<float> weights;
    namtest::Noise noise (11);
    // One value more than the field, because the last one serves as the bias.
    for (int i = 0; i <= field; ++i)
        weights.push_back ((float) noise.next());

    const auto signal = namtest::testSignal (3000);
    std::vector<double> expected (signal.size());
    for (size_t t = 0; t < signal.size(); ++t)
    {
        // The reference is the plain sum in double precision, with silence before the first
        // sample. The test on t also keeps the unsigned difference t - j from wrapping round.
        double sum = weights[(size_t) field];
        for (int j = 0; j < field; ++j)
            sum += t >= (size_t) j ? (double) weights[(size_t) j] * signal[t - (size_t) j] : 0.0;
        expected[t] = sum;
    }

    for (int block : { 1, 7, 64 })
    {
        nam::Linear model (field, true, weights, 48000.0);
        model.prepareForRate (48000.0, 64); // history sized once, many rewinds follow
        std::vector<float> output (signal.size());
        for (size_t i = 0; i < signal.size(); i += (size_t) block)
        {
            // The signal is no multiple of 7 or 64, so the last block is shorter: 3000 samples
            // leave 4 and 56 frames.
            const int frames = (int) std::min ((size_t) block, signal.size() - i);
            model.processBlock (signal.data() + i, output.data() + i, frames);
        }
        for (size_t t = 0; t < signal.size(); ++t)
            ASSERT_NEAR (output[t], expected[t], 1e-6) << "block " << block << " sample " << t;
    }
}

// Deleting through the base pointer needs a virtual destructor to free the members of Linear. The
// 512 frames exceed the first history of 32 x 4 = 128 samples, so grown storage is released too.
TEST (NamLinear, DestroyedThroughTheBaseReleasesEverything)
{
    std::unique_ptr<nam::DSP> model = std::make_unique<nam::Linear> (4, false, std::vector<float> (4, 0.1f), 48000.0);
    std::vector<float> block (512, 0.5f), output (512);
    model->processBlock (block.data(), output.data(), 512);
    model.reset(); // the leak checker of the sanitizer build watches this
    SUCCEED();
}

// With 3 inputs, 2 outputs and 2 taps, the value for (output, input) of a tap sits at (output x 3
// + input) x 2 + tap. For output 1, input 2, tap 1 that is 5 x 2 + 1 = 11. The two biases follow
// at 12 and 13, and the fifteenth value stays unread.
TEST (NamConvolution, DilatedWeightsAreReadOutputThenInputThenTapThenBias)
{
    const auto weights = counting (15);
    nam::WeightCursor cursor (weights);
    nam::DilatedConvolution convolution;
    convolution.setShapeAndWeights (3, 2, 2, 1, true, cursor);

    EXPECT_EQ (cursor.consumed(), 14);
    EXPECT_EQ (convolution.weightCount(), 14);
    // output 0: (input 0: tap 0, tap 1), (input 1: ...), (input 2: ...); then output 1
    EXPECT_EQ (convolution.taps[0] (0, 0), 0.0f);
    EXPECT_EQ (convolution.taps[1] (0, 0), 1.0f);
    EXPECT_EQ (convolution.taps[0] (0, 1), 2.0f);
    EXPECT_EQ (convolution.taps[1] (0, 2), 5.0f);
    EXPECT_EQ (convolution.taps[0] (1, 0), 6.0f);
    EXPECT_EQ (convolution.taps[1] (1, 2), 11.0f);
    EXPECT_EQ (convolution.bias (0), 12.0f);
    EXPECT_EQ (convolution.bias (1), 13.0f);
}

// Tap 0 is the oldest. Output column 1 belongs to input column 10, and with a dilation of 4 it
// becomes 1000 x 6 + 10 = 6010. The factor 1000 keeps the two taps apart in the result. Columns 0
// and 4 lie outside the three frames and must stay untouched.
TEST (NamConvolution, DilatedTapsReachBackByTheDilation)
{
    nam::DilatedConvolution convolution;
    convolution.setShape (1, 1, 2, false, 4);
    convolution.taps[0] (0, 0) = 1000.0f;
    convolution.taps[1] (0, 0) = 1.0f;

    Eigen::MatrixXf input (1, 20);
    for (int c = 0; c < 20; ++c)
        input (0, c) = (float) c;
    Eigen::MatrixXf output = Eigen::MatrixXf::Zero (1, 5);
    convolution.apply (input, output, 10, 3, 1);

    // tap 0 reads column 6 on, tap 1 column 10 on
    EXPECT_EQ (output (0, 0), 0.0f);
    EXPECT_EQ (output (0, 1), 6010.0f);
    EXPECT_EQ (output (0, 2), 7011.0f);
    EXPECT_EQ (output (0, 3), 8012.0f);
    EXPECT_EQ (output (0, 4), 0.0f);
}

// A second setShape with the same channels and taps changes the dilation without clearing the
// weights. Dropping the bias empties its vector, which leaves 2 x 2 x 2 = 8 weights.
TEST (NamConvolution, SetShapeKeepsValuesOfTheSameSizeAndDropsTheBias)
{
    nam::DilatedConvolution convolution;
    convolution.setShape (2, 2, 2, true, 1);
    convolution.taps[1] (1, 1) = 42.0f;
    convolution.setShape (2, 2, 2, true, 3);
    EXPECT_EQ (convolution.taps[1] (1, 1), 42.0f);
    EXPECT_EQ (convolution.dilation, 3);
    convolution.setShape (2, 2, 2, false, 3);
    EXPECT_EQ (convolution.bias.size(), 0);
    EXPECT_EQ (convolution.weightCount(), 8);
}

// Both convolutions share one cursor, so the second starts where the first stopped: it takes 6 and
// 7 as weights, then 8 and 9 as biases.
TEST (NamConvolution, PointwiseReadsRowsThenBiasOnlyWhenItHasOne)
{
    const auto weights = counting (10);
    nam::WeightCursor cursor (weights);
    nam::PointwiseConvolution plain (3, 2, false);
    plain.loadWeights (cursor);
    EXPECT_EQ (cursor.consumed(), 6);
    EXPECT_EQ (plain.weights (0, 2), 2.0f);
    EXPECT_EQ (plain.weights (1, 0), 3.0f);

    nam::PointwiseConvolution biased (1, 2, true);
    biased.loadWeights (cursor);
    EXPECT_EQ (cursor.consumed(), 10);
    EXPECT_EQ (biased.weights (1, 0), 7.0f);
    EXPECT_EQ (biased.bias (1), 9.0f);

    Eigen::MatrixXf input (1, 3);
    input << 1.0f, 2.0f, 3.0f;
    // The output is sized for 3 frames, while the next call fills just 2 of them, the case of a
    // block shorter than the maximum.
    biased.setFrameCount (3);
    biased.apply (input, 2);
    EXPECT_EQ (biased.outputView (2) (0, 1), 6.0f * 2.0f + 8.0f);
    EXPECT_EQ (biased.outputView (2) (1, 0), 7.0f * 1.0f + 9.0f);
    const Eigen::MatrixXf fresh = biased.applyToNew (input, 3);
    EXPECT_EQ (fresh.cols(), 3);
    EXPECT_EQ (fresh (1, 2), 7.0f * 3.0f + 9.0f);
}

// Two reads use up the list and the third throws instead of reading beyond it. The message gives
// the size of the list, not the number of reads.
TEST (NamConvolution, CursorRefusesToReadPastTheEnd)
{
    const std::vector<float> weights { 1.0f, 2.0f };
    nam::WeightCursor cursor (weights);
    cursor.next();
    cursor.next();
    EXPECT_EQ (errorOf ([&] { cursor.next(); }), "Weight mismatch: provided 2 weights, but the model expects more.");
}
