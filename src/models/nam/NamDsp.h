#pragma once

/*  Neural amp model core: the model base class and the input history.

    Life of a model (every architecture follows it):

        auto model = nam::createNamModel (description);   // NamModelFactory.h: build, metadata, warmUp()
        model->prepareForRate (model->modelSampleRate, 10240);   // second warm-up, sizes buffers
        model->processBlock (input, output, frames);       // any number of times, one thread at a time

    Each architecture can also be built directly from its typed configuration and its flat
    weight list (file order):

        nam::Linear (receptiveField, withBias, weights, sampleRate)
        nam::convnet::ConvNet (channels, dilations, batchnorm, activationName, weights, sampleRate)
        nam::lstm::LSTM (numLayers, inputSize, hiddenSize, weights, sampleRate)
        nam::wavenet::WaveNet (layerGroupConfigs, headScale, withHead, weights, sampleRate)

    A directly built model has not been warmed up: call warmUp() or prepareForRate() first.
    Constructors refuse bad configurations and weight lists with std::runtime_error (texts in
    the model headers); a model file is outside input, so every size is checked against the
    limits in NamLimits before anything is allocated.

    Threads: a model is built and prepared on the thread that loads the file and then driven by
    one worker thread; it holds no lock, so callers must never use one model from two threads at
    once. processBlock allocates nothing once the model is prepared for the block size it gets
    (nam::Buffer models: once the history has grown for that block size).
*/

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nam
{

/** Largest sizes a model file may ask for. Real models stay far below them (the common
    "standard" WaveNet has 16 and 8 channels, kernel 3 and dilations up to 512); anything
    beyond is refused before any memory is reserved, so a damaged or hostile file cannot make
    the program allocate gigabytes or index outside its buffers. */
namespace NamLimits
{
/** Channels of a WaveNet layer group or a ConvNet, and WaveNet head sizes. */
inline constexpr int maxChannels = 128;
/** Taps of a WaveNet convolution. */
inline constexpr int maxKernelSize = 16;
/** Dilation of one layer or stage. */
inline constexpr int maxDilation = 8192;
/** Layers of one WaveNet layer group, or stages of a ConvNet. */
inline constexpr int maxLayersPerGroup = 64;
/** WaveNet layer groups. */
inline constexpr int maxLayerGroups = 8;
/** Receptive field of one WaveNet layer group: leaves room for blocks of 32,768 samples in
    its 65,536-column layer buffers. */
inline constexpr int maxGroupReceptiveField = 32768;
/** Memory the layer buffers of one WaveNet may take. */
inline constexpr long long maxLayerBufferBytes = 512LL * 1024 * 1024;
/** ConvNet channels times stages: each stage keeps a matrix as wide as the input history
    (2^19 columns for the loader's blocks of 10,240), so this bounds that memory to 512 MiB. */
inline constexpr int maxConvNetChannelStages = 256;
/** Receptive field (taps) of a Linear model. */
inline constexpr int maxLinearReceptiveField = 65536;
/** LSTM layers and hidden size. */
inline constexpr int maxLstmLayers = 16;
inline constexpr int maxLstmHiddenSize = 512;
} // namespace NamLimits

/** Throws the runtime error for a size outside [minimum, maximum]:
    "Model size out of range: <what> is <value> (allowed <minimum> to <maximum>)". */
void checkModelSize (const std::string& what, long long value, long long minimum, long long maximum);

/** Weight counts are computed in 128 bits from the config's sizes, so that the count of any
    config, however absurd, is exact or saturates instead of overflowing. */
using WideCount = __int128;

/** The count clamped to the range of long long. */
long long saturatedCount (WideCount count);

/** A read model file as the factory receives it. */
struct ModelDescription
{
    std::string version;
    std::string architecture;
    nlohmann::json config;
    nlohmann::json metadata;
    /** All parameters in file order. */
    std::vector<float> weights;
    /** The file's "sample_rate", -1 when absent. */
    double sampleRate = -1.0;
};

/** Base of every neural amp model: metadata, warm-up and the block interface. */
class DSP
{
public:
    /** modelSampleRate: the rate the model was trained at, -1 when unknown. */
    explicit DSP (double modelSampleRate);
    virtual ~DSP() = default;

    /** Pushes at least warmUpLength() zero samples through the model in whole blocks of
        maximumBlockSize (4096 when it is still 0). */
    virtual void warmUp();

    /** Computes frames output samples from frames input samples; the arrays must not overlap.
        The base copies the input. */
    virtual void processBlock (const float* input, float* output, int frames);

    /** Stores the run rate, sets the maximum block size and warms the model up. */
    virtual void prepareForRate (double sampleRate, int maximumBlockSize);

    /** Zero samples warmUp() must push through the model; 0 for the base. */
    virtual int warmUpLength();

    /** Stores the largest block the caller intends to pass. */
    virtual void setMaximumBlockSize (int size);

    /** Stores the metadata loudness. */
    void storeLoudness (double value);

    /** The stored loudness; throws when the model has none. */
    double queryLoudness() const;

    bool loudnessKnown = false;
    double loudness = 0.0;
    double modelSampleRate;
    bool runSampleRateKnown = false;
    double runSampleRate = -1.0;
    int maximumBlockSize = 0;
    bool inputLevelKnown = false;
    float inputLevelDbu = 0.0f;
    bool outputLevelKnown = false;
    float outputLevelDbu = 0.0f;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;
};

/** A model that reads a window of past input: keeps a sliding history of input samples. */
class Buffer : public DSP
{
public:
    /** History of 32 x receptiveField zeros, written from position receptiveField on. */
    Buffer (int receptiveField, double modelSampleRate);

    /** Places a block in the history: grows it (clearing it) when 32 x frames + receptiveField
        do not fit, rewinds when the block would pass the end, copies the block to
        historyPosition and clears outputScratch to frames zeros. Does not advance. */
    virtual void appendToHistory (const float* input, int frames);

    /** Moves the receptiveField samples before historyPosition to the front. */
    virtual void rewindHistory();

    /** historyPosition += frames, after a block has been computed. */
    void advanceHistory (int frames);

    /** Sets the receptive field and a zeroed history of 32 x receptiveField samples. */
    void configureHistory (int receptiveField);

    /** Sets the receptive field and a zeroed history of historyLength samples. */
    void configureHistory (int receptiveField, int historyLength);

    /** historyPosition = receptiveField. */
    void resetHistoryPosition();

    int receptiveField;
    int historyPosition;
    std::vector<float> inputHistory;
    std::vector<float> outputScratch;

protected:
    /** Number of blocks of the longest length seen that fit between two rewinds. */
    static constexpr int historySafetyFactor = 32;
};

/** The one loaded model (process-wide). The loader replaces it on the thread that loads a file
    while the worker thread is stopped; the worker thread "Nam File Thread" runs it. */
extern std::unique_ptr<DSP> currentModel;

} // namespace nam
