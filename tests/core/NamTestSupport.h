/*
 * Supplies inputs and expected outputs for the model tests. describe turns JSON text into the
 * ModelDescription that the factory takes; counting, noiseWeights and waveNetWeights make flat
 * weight lists, and testSignal makes the audio. referenceWaveNet and referenceLstm take such a
 * list from front to back in file order and compute what the real model should return. The order
 * in which waveNetWeights writes and referenceWaveNet reads must stay the same as in the model's
 * loader, or the results no longer compare. Random values come from a seeded Noise, so a failing
 * test fails the same way on the next run.
 */
#pragma once

// Helpers for the neural amp model tests and the benchmark: reading the example files,
// deterministic weights, the common "standard" WaveNet config, and plain double-precision
// reference implementations written straight from the model definitions (loops, no Eigen).

#include "models/nam/Nam.h"
#include "models/nam/NamVectorMaths.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(NDEBUG)
// Set for sanitizer builds and for builds with assertions on, where the tests shorten their
// signals. The macro is defined as 0 or 1 in either case, so it can be used in ordinary
// expressions as well as in #if.
#define NAM_TEST_SLOW_BUILD 1
#else
#define NAM_TEST_SLOW_BUILD 0
#endif

namespace namtest
{

/** The example model files shipped with the tests. */
inline std::string dataPath (const std::string& name)
{
    return std::string (MAROVISTA_TESTDATA_DIR) + "/nam/" + name;
}

inline std::string readText (const std::string& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends. If the file
    // can't be opened the result is an empty string, which describe then refuses with a parse
    // error.
    std::ifstream stream (path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

/** A minimal file reader for the tests: JSON text to a ModelDescription (the library's errors
    for malformed text). */
inline nam::ModelDescription describe (const std::string& text)
{
    const auto document = nlohmann::json::parse (text);
    nam::ModelDescription description;
    // at throws for a missing key and get for a wrong type, so version, architecture and weights
    // are required. config and metadata fall back to JSON null and are left for the model code to
    // judge.
    description.version = document.at ("version").get<std::string>();
    description.architecture = document.at ("architecture").get<std::string>();
    description.config = document.value ("config", nlohmann::json());
    description.metadata = document.value ("metadata", nlohmann::json());
    description.weights = document.at ("weights").get<std::vector<float>>();
    // A missing rate becomes -1, but a key that is present with a null or a text still throws.
    description.sampleRate = document.contains ("sample_rate") ? document.at ("sample_rate").get<double>() : -1.0;
    return description;
}

/** Reproducible pseudo-random numbers in [-1, 1). */
class Noise
{
public:
    // The seed goes through one step of the generator first, so that neighbouring seeds don't
    // begin with neighbouring states.
    explicit Noise (uint64_t seed) : state (seed * 6364136223846793005ULL + 1442695040888963407ULL) {}

    double next()
    {
        // The unsigned arithmetic wraps modulo 2^64, which is well defined and part of the
        // generator.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the upper 53 bits, which a double holds exactly and which are the better
        // ones in this kind of generator. Dividing by 2^53 and doubling gives [0, 2), so state 0
        // maps to -1 and the largest value lands just below 1.
        return (double) (state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state;
};

/** The message of what action throws, or "(no error)". */
inline std::string errorOf (const std::function<void()>& action)
{
    // Catches what derives from std::exception; anything else passes through and fails the calling
    // test.
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "(no error)";
}

/** Weights 0, 1, 2, ... count - 1. */
inline std::vector<float> counting (long long count)
{
    std::vector<float> weights ((size_t) count);
    // A float holds whole numbers exactly up to 16777216, so below that a weight's value is also
    // its position in the list. The tests use this to see where each weight ended up.
    std::iota (weights.begin(), weights.end(), 0.0f);
    return weights;
}

/** count reproducible weights in [-scale, scale). */
inline std::vector<float> noiseWeights (long long count, uint64_t seed, double scale)
{
    Noise noise (seed);
    std::vector<float> weights ((size_t) count);
    for (auto& w : weights)
        w = (float) (noise.next() * scale);
    return weights;
}

/** A guitar-like test signal: a decaying chord plus a little noise, peak about 0.5. */
inline std::vector<float> testSignal (int frames, uint64_t seed = 7)
{
    constexpr double pi = 3.14159265358979323846;
    Noise noise (seed);
    std::vector<float> signal ((size_t) frames);
    for (int t = 0; t < frames; ++t)
    {
        const double time = t / 48000.0;
        // The envelope starts again every half second, that is every 24000 samples, after falling
        // to exp (-1.5), about 0.22. Long signals therefore don't fade into silence.
        const double envelope = std::exp (-3.0 * std::fmod (time, 0.5));
        const double chord = std::sin (2 * pi * 110 * time) + 0.6 * std::sin (2 * pi * 164.8 * time)
                             + 0.4 * std::sin (2 * pi * 220 * time);
        // The three sines add up to at most 2.0, so the chord stays within 0.5 and the noise adds
        // at most 0.02. A sample depends on its index and the seed but not on frames, so a shorter
        // signal is the beginning of a longer one.
        signal[(size_t) t] = (float) (0.25 * envelope * chord + 0.02 * noise.next());
    }
    return signal;
}

/** The common "standard" WaveNet: groups of 16 and 8 channels, kernel 3, dilations 1 to 512. */
inline std::vector<nam::wavenet::WaveNetLayerGroupConfig> standardWaveNet (const std::string& activation = "Tanh")
{
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    // The groups have to fit together: the second takes 16 inputs because the first has 16
    // channels, and it has 8 channels because the head output of the first has 8 rows.
    nam::wavenet::WaveNetLayerGroupConfig first { 1, 1, 8, 16, 3, dilations, activation, false, false };
    nam::wavenet::WaveNetLayerGroupConfig second { 16, 1, 1, 8, 3, dilations, activation, false, true };
    return { first, second };
}

/** Weights for a WaveNet: each matrix scaled by 1 / sqrt (its inputs), so that signals keep a
    realistic level through every layer; the head scale last. Deterministic. */
inline std::vector<float> waveNetWeights (const std::vector<nam::wavenet::WaveNetLayerGroupConfig>& configs,
                                          uint64_t seed, float headScale = 0.02f)
{
    Noise noise (seed);
    std::vector<float> weights;
    // Appends count values for one matrix or bias. The callers pass 10 as fanIn for biases, which
    // limits them to about 0.32, so that they shift the signal without drowning it.
    auto add = [&] (long long count, double fanIn)
    {
        const double scale = 1.0 / std::sqrt (std::max (fanIn, 1.0));
        for (long long i = 0; i < count; ++i)
            weights.push_back ((float) (noise.next() * scale));
    };

    for (const auto& g : configs)
    {
        // A gated layer computes two sets of channels, one for the activation and one for the
        // sigmoid gate, so the convolution and the mixin have twice the rows. The mixer after them
        // sees the plain channel count again.
        const int out = g.gated ? 2 * g.channels : g.channels;
        add ((long long) g.channels * g.inputSize, g.inputSize);
        for (size_t l = 0; l < g.dilations.size(); ++l)
        {
            add ((long long) out * g.channels * g.kernelSize, (double) g.channels * g.kernelSize);
            add (out, 10.0);
            add ((long long) out * g.conditionSize, g.conditionSize);
            add ((long long) g.channels * g.channels, g.channels);
            add (g.channels, 10.0);
        }
        // The head sums the activations of each layer in the group, so its inputs count once per
        // layer: 16 channels and 10 layers give a scale of 1 / sqrt (160), about 0.079.
        add ((long long) g.headSize * g.channels, (double) g.channels * (double) g.dilations.size());
        if (g.headHasBias)
            add (g.headSize, 10.0);
    }
    // Written as given, without noise, because the model takes its output scale from this last
    // place.
    weights.push_back (headScale);
    return weights;
}

//==============================================================================
inline double refActivation (const std::string& name, double x)
{
    // Names are compared exactly, and a name that none of these tests matches ends in the last
    // line. The gate of a gated layer asks for "Sigmoid" here whatever the group's own activation
    // is.
    if (name == "Tanh")
        return std::tanh (x);
    if (name == "Sigmoid")
        return 1.0 / (1.0 + std::exp (-x));
    if (name == "ReLU")
        return x > 0 ? x : 0;
    if (name == "LeakyReLU")
        return x > 0 ? x : 0.01 * x;
    if (name == "Hardtanh")
        return x < -1 ? -1 : (x > 1 ? 1 : x);
    // This activation is defined by its approximation, so the library's float function is used and
    // the argument is narrowed first.
    return (double) nam::maths::rationalTanh ((float) x); // "Fasttanh"
}

/** WaveNet in double precision, one sample at a time with full histories. Silence is assumed
    before the signal (the state a warmed-up model has). */
inline std::vector<double> referenceWaveNet (const std::vector<nam::wavenet::WaveNetLayerGroupConfig>& configs,
                                             const std::vector<float>& weightList, const std::vector<float>& input)
{
    size_t w = 0;
    // Takes the weights strictly in sequence, so the order of the loops below is the file format.
    // at throws if the list is too short.
    auto next = [&] { return (double) weightList.at (w++); };

    struct Layer
    {
        int dilation;
        std::vector<double> taps; // [out][in][k]
        std::vector<double> convBias, mixin, mixer, mixerBias;
    };
    // One layer array: rechannel widens the input to the group's channels, and head turns the
    // summed activations into what the next group or the output receives.
    struct Group
    {
        std::vector<double> rechannel, head, headBias;
        std::vector<Layer> layers;
    };

    std::vector<Group> groups;
    for (const auto& g : configs)
    {
        Group group;
        const int out = g.gated ? 2 * g.channels : g.channels;
        for (int i = 0; i < g.channels * g.inputSize; ++i)
            group.rechannel.push_back (next());
        for (int d : g.dilations)
        {
            Layer layer;
            layer.dilation = d;
            for (int i = 0; i < out * g.channels * g.kernelSize; ++i)
                layer.taps.push_back (next());
            for (int i = 0; i < out; ++i)
                layer.convBias.push_back (next());
            for (int i = 0; i < out * g.conditionSize; ++i)
                layer.mixin.push_back (next());
            for (int i = 0; i < g.channels * g.channels; ++i)
                layer.mixer.push_back (next());
            for (int i = 0; i < g.channels; ++i)
                layer.mixerBias.push_back (next());
            group.layers.push_back (layer);
        }
        for (int i = 0; i < g.headSize * g.channels; ++i)
            group.head.push_back (next());
        if (g.headHasBias)
            for (int i = 0; i < g.headSize; ++i)
                group.headBias.push_back (next());
        groups.push_back (group);
    }
    // Read after the last group, as the final weight of the list.
    const double headScale = next();

    // Silence before the signal: prepend as many zeros as the model reaches back. Signals are
    // flat arrays, frame after frame.
    int lead = 1;
    // A kernel of 3 with dilation 4 reaches 2 * 4 = 8 frames back, and the reaches of stacked
    // layers add up. The standard model gets 1 + 2 * 2046 = 4093 frames. This silence can't be
    // left out: the biases make the layers put out values other than zero even for zero input, and
    // those values must fill the histories before the signal begins.
    for (const auto& g : configs)
        for (int d : g.dilations)
            lead += (g.kernelSize - 1) * d;
    const size_t total = (size_t) lead + input.size();
    std::vector<double> x (total, 0.0);
    for (size_t t = 0; t < input.size(); ++t)
        x[(size_t) lead + t] = input[t];

    // The first group takes the raw signal. x itself stays unchanged, because each layer of each
    // group mixes it in again as the condition.
    std::vector<double> groupInput = x; // one row
    int groupInputRows = 1;
    std::vector<double> headSum;
    int headRows = 0;

    for (size_t gi = 0; gi < configs.size(); ++gi)
    {
        const auto& g = configs[gi];
        const auto& group = groups[gi];
        const size_t c = (size_t) g.channels;
        const size_t in = (size_t) g.inputSize;
        std::vector<double> layerIn (total * c, 0.0);
        for (size_t t = 0; t < total; ++t)
            for (size_t i = 0; i < c; ++i)
            {
                double sum = 0;
                for (size_t j = 0; j < in && j < (size_t) groupInputRows; ++j)
                    sum += group.rechannel[i * in + j] * groupInput[t * (size_t) groupInputRows + j];
                layerIn[t * c + i] = sum;
            }

        // The first group starts its sum from zero. Later groups go on adding to the head output
        // of the group before, so their channel count has to equal that group's head size.
        if (gi == 0)
        {
            headSum.assign (total * c, 0.0);
            headRows = (int) c;
        }

        const size_t out = g.gated ? 2 * c : c;
        const size_t k = (size_t) g.kernelSize;
        std::vector<double> z (out), a (c), layerOut (total * c);
        for (const auto& layer : group.layers)
        {
            for (size_t t = 0; t < total; ++t)
            {
                for (size_t o = 0; o < out; ++o)
                {
                    // One mixin weight per row is enough because the condition is the single input
                    // signal; a larger condition size is not covered here.
                    double sum = layer.convBias[o] + layer.mixin[o] * x[t];
                    for (size_t i = 0; i < c; ++i)
                        for (size_t tap = 0; tap < k; ++tap)
                        {
                            // The last tap reads the current frame and tap 0 the oldest one. With
                            // kernel 3 and dilation 4 the taps read t - 8, t - 4 and t.
                            const long source = (long) t - (long) ((k - 1 - tap) * (size_t) layer.dilation);
                            // Frames before the start count as zero. This affects part of the
                            // leading silence but no frame that is returned, since lead is one
                            // frame longer than the model's whole reach.
                            const double value = source >= 0 ? layerIn[(size_t) source * c + i] : 0.0;
                            sum += layer.taps[(o * c + i) * k + tap] * value;
                        }
                    z[o] = sum;
                }
                // Rows 0 to c - 1 go through the activation and, when gated, rows c to 2c - 1
                // through the sigmoid; the two are multiplied row by row.
                for (size_t i = 0; i < c; ++i)
                    a[i] = g.gated ? refActivation (g.activation, z[i]) * refActivation ("Sigmoid", z[c + i])
                                   : refActivation (g.activation, z[i]);
                // The head takes the activation itself, before the mixer and without the residual
                // path.
                for (size_t i = 0; i < c && i < (size_t) headRows; ++i)
                    headSum[t * (size_t) headRows + i] += a[i];
                for (size_t i = 0; i < c; ++i)
                {
                    double mix = layer.mixerBias[i];
                    for (size_t j = 0; j < c; ++j)
                        mix += layer.mixer[i * c + j] * a[j];
                    // The layer passes on its input plus the mixed activation, so the signal has a
                    // direct way through the stack.
                    layerOut[t * c + i] = layerIn[t * c + i] + mix;
                }
            }
            // The output becomes the next layer's input. The old input is then scratch space,
            // which the next pass overwrites completely.
            std::swap (layerIn, layerOut);
        }

        const size_t h = (size_t) g.headSize;
        std::vector<double> nextHead (total * h);
        for (size_t t = 0; t < total; ++t)
            for (size_t row = 0; row < h; ++row)
            {
                // headBias is empty in a group without a bias, so it must not be indexed then.
                double sum = g.headHasBias ? group.headBias[row] : 0.0;
                for (size_t i = 0; i < c && i < (size_t) headRows; ++i)
                    sum += group.head[row * c + i] * headSum[t * (size_t) headRows + i];
                nextHead[t * h + row] = sum;
            }
        // Two streams leave a group: the head output for the next sum and the last layer's output
        // as the next input. The row counts must change along with them, since both arrays are
        // flat.
        headSum = std::move (nextHead);
        headRows = (int) h;
        groupInput = std::move (layerIn);
        groupInputRows = (int) c;
    }

    std::vector<double> output (input.size());
    // Skips the leading silence and takes row 0 of the last head, so sample t of the output
    // belongs to sample t of the input.
    for (size_t t = 0; t < input.size(); ++t)
        output[t] = headSum[((size_t) lead + t) * (size_t) headRows] * headScale;
    return output;
}

/** LSTM in double precision from the file's weights, starting from the initial states in the
    weights (a model that has not been warmed up). */
inline std::vector<double> referenceLstm (int numLayers, int hiddenSize, const std::vector<float>& weightList,
                                          const std::vector<float>& input)
{
    // The file holds, per layer, the matrix, the biases, the initial hidden values and the initial
    // cell values, then the head weights and the head bias.
    size_t w = 0;
    auto next = [&] { return (double) weightList.at (w++); };
    const int h = hiddenSize;

    struct Layer
    {
        int inputs;
        std::vector<double> weights, bias, hidden, cell;
    };
    std::vector<Layer> layers;
    for (int l = 0; l < numLayers; ++l)
    {
        Layer layer;
        // The first layer sees one sample, the later ones the hidden values of the layer below.
        layer.inputs = l == 0 ? 1 : h;
        // One matrix holds the four gates on top of each other, h rows each, with the layer's
        // inputs and its own hidden values as columns. With h = 3 and one input that is 12 rows by
        // 4 columns.
        for (int i = 0; i < 4 * h * (layer.inputs + h); ++i)
            layer.weights.push_back (next());
        for (int i = 0; i < 4 * h; ++i)
            layer.bias.push_back (next());
        for (int i = 0; i < h; ++i)
            layer.hidden.push_back (next());
        for (int i = 0; i < h; ++i)
            layer.cell.push_back (next());
        layers.push_back (layer);
    }
    std::vector<double> head;
    for (int i = 0; i < h; ++i)
        head.push_back (next());
    const double headBias = next();

    auto sigmoid = [] (double v) { return 1.0 / (1.0 + std::exp (-v)); };
    std::vector<double> output;
    for (float sample : input)
    {
        // Without layers the sample passes through unchanged, and the head weights read above are
        // not applied.
        if (layers.empty())
        {
            output.push_back (sample);
            continue;
        }
        std::vector<double> in { sample };
        for (auto& layer : layers)
        {
            std::vector<double> joined = in;
            // This copies the hidden values of the previous sample, so the gates still use them
            // when layer.hidden is overwritten below.
            joined.insert (joined.end(), layer.hidden.begin(), layer.hidden.end());
            std::vector<double> p ((size_t) (4 * h));
            for (int r = 0; r < 4 * h; ++r)
            {
                double sum = layer.bias[(size_t) r];
                for (size_t j = 0; j < joined.size(); ++j)
                    sum += layer.weights[(size_t) r * joined.size() + j] * joined[j];
                p[(size_t) r] = sum;
            }
            // The rows of p are the input gate, the forget gate, the candidate and the output
            // gate, in that order. The cell value on the right is still the one from the previous
            // sample.
            for (int k = 0; k < h; ++k)
                layer.cell[(size_t) k] = sigmoid (p[(size_t) k]) * std::tanh (p[(size_t) (2 * h + k)])
                                         + sigmoid (p[(size_t) (h + k)]) * layer.cell[(size_t) k];
            // Uses the cell value just updated, so this has to follow the loop above.
            for (int k = 0; k < h; ++k)
                layer.hidden[(size_t) k] = sigmoid (p[(size_t) (3 * h + k)]) * std::tanh (layer.cell[(size_t) k]);
            in = layer.hidden;
        }
        // The head sees the hidden values of the top layer, because in was replaced after each
        // layer.
        double sum = headBias;
        for (int k = 0; k < h; ++k)
            sum += head[(size_t) k] * in[(size_t) k];
        output.push_back (sum);
    }
    return output;
}

} // namespace namtest
