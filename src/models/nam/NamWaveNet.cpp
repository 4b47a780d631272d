/*
 * Runs a network of gated or ungated dilated convolutions on mono samples, in pieces of bounded
 * length. The constructor checks the sizes, allocates the layer buffers and reads the weights in a
 * fixed sequence. For a piece, a group lifts its input to its channel count, passes it through its
 * layers and collects their activations in a head array, which is then reduced for the next group.
 * Past samples live in the layer buffers, where a start column moves forward; so a piece is
 * prepared, processed and then advanced, in that order. The last head array, scaled, is the
 * output.
 */
#include "models/nam/NamWaveNet.h"

#include "models/nam/NamVectorMaths.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include <sys/mman.h>

namespace nam::wavenet
{

namespace
{
constexpr int modelInputSize = 1;
constexpr int modelConditionSize = 1;

std::string layerName (size_t group) { return "layer " + std::to_string (group); }

/** Refuses a config this model cannot run, with the checks in the order of construction. */
void checkGroupConfig (const std::vector<WaveNetLayerGroupConfig>& configs, size_t g)
{
    const auto& config = configs[g];
    const auto name = layerName (g);

    checkModelSize ("channels of " + name, config.channels, 1, NamLimits::maxChannels);
    checkModelSize ("head_size of " + name, config.headSize, 1, NamLimits::maxChannels);
    checkModelSize ("kernel_size of " + name, config.kernelSize, 1, NamLimits::maxKernelSize);
    checkModelSize ("number of dilations of " + name, (long long) config.dilations.size(), 1,
                    NamLimits::maxLayersPerGroup);

    // Span of samples seen through the group: kernel size 3 with dilations 1, 2 and 4 gives 1 + 2
    // * 7 = 15. A dilation is checked before it is added.
    long long receptiveField = 1;
    for (int dilation : config.dilations)
    {
        checkModelSize ("dilation of " + name, dilation, 1, NamLimits::maxDilation);
        receptiveField += (long long) (config.kernelSize - 1) * dilation;
    }
    checkModelSize ("receptive field of " + name, receptiveField, 1, NamLimits::maxGroupReceptiveField);

    if (activations::findActivation (config.activation) == nullptr)
        throw std::runtime_error ("Unrecognized activation " + config.activation);

    if (g == 0 && config.inputSize != modelInputSize)
        throw std::runtime_error ("input_size of " + name + " (" + std::to_string (config.inputSize)
                                  + ") doesn't match the model's input size (1)");

    // From the second group on, the input is the preceding group's output matrix, which has that
    // group's channels as rows.
    if (g > 0 && config.inputSize != configs[g - 1].channels)
        throw std::runtime_error ("input_size of " + name + " (" + std::to_string (config.inputSize)
                                  + ") doesn't match channels of preceding layer ("
                                  + std::to_string (configs[g - 1].channels) + ")");

    if (config.conditionSize != modelConditionSize)
        throw std::runtime_error ("condition_size of " + name + " (" + std::to_string (config.conditionSize)
                                  + ") doesn't match the model's condition size (1)");

    // The head output of one group is the matrix the next group's layers add to, so its head_size
    // must equal the channels here.
    if (g > 0 && config.channels != configs[g - 1].headSize)
        throw std::runtime_error ("channels of " + name + " (" + std::to_string (config.channels)
                                  + ") doesn't match head_size of preceding layer ("
                                  + std::to_string (configs[g - 1].headSize) + "!\n");
}

long long groupReceptiveField (const WaveNetLayerGroupConfig& config)
{
    long long field = 1;
    for (int dilation : config.dilations)
        field += (long long) (config.kernelSize - 1) * dilation;
    return field;
}

// Bytes for one group: per dilation a channels-high matrix with receptive field - 1 columns of
// history plus layerBufferBlockLength columns to move through. It must agree with the allocation
// in the WaveNetLayerGroup constructor, otherwise the memory limit would be checked against the
// wrong amount.
long long layerBufferBytes (const WaveNetLayerGroupConfig& config)
{
    return (long long) config.dilations.size() * config.channels
           * (groupReceptiveField (config) - 1 + layerBufferBlockLength) * (long long) sizeof (float);
}

/** The layer buffers are megabytes long and every block moves on through them: large pages
    spare the address translations. A hint only (before the first touch). */
void adviseLargePages (Eigen::MatrixXf& buffer)
{
    constexpr uintptr_t largePage = 2u << 20;
    // Rounds the start up and the end down to 2 MiB boundaries, so the advice covers whole large
    // pages inside the matrix and no neighbouring memory. A matrix holding no such page is
    // skipped. The result of madvise is ignored because a refusal changes speed, not contents.
    const auto begin = (reinterpret_cast<uintptr_t> (buffer.data()) + largePage - 1) & ~(largePage - 1);
    const auto end = reinterpret_cast<uintptr_t> (buffer.data() + buffer.size()) & ~(largePage - 1);
    if (end > begin)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
}

// Returns the value after checking it, so that a constructor's initialiser list can refuse a size
// before a matrix is allocated with it.
int checkedSize (const char* what, int value)
{
    checkModelSize (what, value, 1, NamLimits::maxChannels);
    return value;
}
} // namespace

//==============================================================================
WaveNetLayer::WaveNetLayer (int conditionInputs, int layerChannels, int kernelSize, int dilation,
                            const std::string& activationName, bool isGated)
    : inputMixin (conditionInputs, isGated ? 2 * layerChannels : layerChannels, false),
      channelMixer (layerChannels, layerChannels, true), activation (activations::findActivation (activationName)),
      gated (isGated), channels (layerChannels), conditionSize (conditionInputs),
      gateActivation (activations::findActivation ("Sigmoid"))
{
    // The model checks its configs with better messages first; a layer built on its own is
    // held to the same limits.
    checkModelSize ("channels", layerChannels, 1, NamLimits::maxChannels);
    checkModelSize ("kernel_size", kernelSize, 1, NamLimits::maxKernelSize);
    checkModelSize ("dilation", dilation, 1, NamLimits::maxDilation);
    checkModelSize ("condition_size", conditionInputs, 0, NamLimits::maxChannels);
    if (activation == nullptr)
        throw std::runtime_error ("Unrecognized activation " + activationName);

    // A gated layer produces twice the rows: the upper half is the signal, the lower half its
    // gate.
    const int outChannels = gated ? 2 * channels : channels;
    convolution.setShape (channels, outChannels, kernelSize, true, dilation);
}

// The weights are one flat sequence, so this order is their layout. Changing it would still
// consume the right number of values but fill the matrices with the wrong ones.
void WaveNetLayer::loadWeights (WeightCursor& cursor)
{
    convolution.loadWeights (cursor);
    inputMixin.loadWeights (cursor);
    channelMixer.loadWeights (cursor);
}

// scratch must have at least as many columns as a later processBlock has frames, since that uses
// its leading columns and does not resize.
void WaveNetLayer::setMaximumBlockSize (int frames)
{
    const auto outChannels = convolution.bias.size();
    inputMixin.setFrameCount (frames);
    scratch.resize (outChannels, frames);
    channelMixer.setFrameCount (frames);
}

void WaveNetLayer::setFrameCount (int frames)
{
    const auto outChannels = convolution.bias.size();
    if (scratch.rows() != outChannels || scratch.cols() != frames)
        scratch.setZero (outChannels, frames);
}

void WaveNetLayer::processBlock (const Eigen::MatrixXf& input, const Eigen::MatrixXf& conditionMatrix,
                                 Eigen::MatrixXf& headInput, Eigen::MatrixXf& output, int inputStart,
                                 int outputStart, int frames)
{
    // Precondition: input holds (kernelSize - 1) * dilation columns of history left of inputStart,
    // because the taps read back that far.
    auto active = scratch.leftCols (frames);
    const int kernelSize = (int) convolution.taps.size();

    // Convolution, its bias and the input mixin in one pass over the block.
    std::array<maths::ProductTerm, NamLimits::maxKernelSize + 1> terms;
    // Tap k reads the input delayed by (kernelSize - 1 - k) * dilation: with kernel size 3 and
    // dilation 4 the taps start 8, 4 and 0 columns before inputStart, oldest first. The terms
    // array has a fixed size and needs no allocation; the constructor's kernel limit leaves room
    // for the mixin behind the taps.
    for (int k = 0; k < kernelSize; ++k)
        terms[(size_t) k] = { convolution.taps[(size_t) k].data(), channels,
                              &input (0, inputStart + (k + 1 - kernelSize) * convolution.dilation), input.rows() };
    terms[(size_t) kernelSize] = { inputMixin.weights.data(), conditionSize, conditionMatrix.data(),
                                   conditionMatrix.rows() };

    maths::fusedBlockProduct ((int) scratch.rows(), frames, convolution.bias.data(), terms.data(), kernelSize + 1,
                              nullptr, 0, scratch.data(), scratch.rows());

    // The short path needs equal heights: then column t of both matrices begins at the same offset
    // and one flat loop can serve them.
    if (! gated && headInput.rows() == scratch.rows())
    {
        // Both are whole columns: one contiguous run, activated and added to the head in one pass.
        activation->applyFastAccumulating (active.data(), headInput.data(), (long) active.size());
    }
    else
    {
        if (! gated)
        {
            activation->applyFast (active.data(), (long) active.size());
        }
        else
        {
            // Signal and gate alternate in memory, column by column, and take different
            // activations, so the two halves of a column are handled separately. The product below
            // leaves the gated signal in the upper rows.
            for (int t = 0; t < frames; ++t)
            {
                activation->applyFast (&scratch (0, t), channels);
                gateActivation->applyFast (&scratch (channels, t), channels);
            }
            active.topRows (channels).array() *= active.middleRows (channels, channels).array();
        }
        // Adds to the head instead of replacing it, because the layers of a group share one head
        // input.
        headInput.leftCols (frames) += active.topRows (headInput.rows());
    }

    // Residual output = input + channel mixer (with its bias).
    const maths::ProductTerm mixer { channelMixer.weights.data(), channels, scratch.data(), scratch.rows() };
    // The mixer reads channels values per column but steps by scratch.rows(), so in a gated layer
    // the gate rows are skipped. The input columns serve as the residual.
    maths::fusedBlockProduct (channels, frames, channelMixer.bias.data(), &mixer, 1, &input (0, inputStart),
                              input.rows(), &output (0, outputStart), output.rows());
}

// Columns left of the current one that the oldest tap reaches: kernel size 3 with dilation 4 needs
// 8.
int WaveNetLayer::historyNeeded() const { return ((int) convolution.taps.size() - 1) * convolution.dilation; }

//==============================================================================
WaveNetLayerGroup::WaveNetLayerGroup (int inputSize, int conditionSize, int headSize, int channels, int kernelSize,
                                      const std::vector<int>& dilations, const std::string& activation, bool gated,
                                      bool headHasBias)
    : rechannel (checkedSize ("input_size", inputSize), checkedSize ("channels", channels), false),
      headRechannel (channels, checkedSize ("head_size", headSize), headHasBias)
{
    checkModelSize ("number of dilations", (long long) dilations.size(), 1, NamLimits::maxLayersPerGroup);
    checkModelSize ("kernel_size", kernelSize, 1, NamLimits::maxKernelSize);
    for (int dilation : dilations)
        checkModelSize ("dilation", dilation, 1, NamLimits::maxDilation);
    const WaveNetLayerGroupConfig config { inputSize, conditionSize, headSize, channels, kernelSize, dilations,
                                          activation, gated, headHasBias };
    checkModelSize ("receptive field", groupReceptiveField (config), 1, NamLimits::maxGroupReceptiveField);
    checkModelSize ("layer buffer bytes", layerBufferBytes (config), 0, NamLimits::maxLayerBufferBytes);

    layers.reserve (dilations.size());
    for (int dilation : dilations)
        layers.emplace_back (conditionSize, channels, kernelSize, dilation, activation, gated);

    // receptiveField() needs the layers, so they are created first. The buffers of a group have
    // equal width, though a layer may need less history; that allows one bufferStart for the whole
    // group.
    const int columns = receptiveField() - 1 + layerBufferBlockLength;
    layerBuffers.reserve (dilations.size());
    for (size_t l = 0; l < dilations.size(); ++l)
    {
        // Eigen leaves the new matrix uninitialised, so the advice is given before this code
        // touches its pages. setZero then touches them and provides silence as the first history.
        layerBuffers.emplace_back (channels, columns);
        adviseLargePages (layerBuffers.back());
        layerBuffers.back().setZero();
    }

    bufferStart = receptiveField() - 1;
}

void WaveNetLayerGroup::processBlock (const Eigen::MatrixXf& layerInput, const Eigen::MatrixXf& condition,
                                      Eigen::MatrixXf& headInput, Eigen::MatrixXf& layerOutput,
                                      Eigen::MatrixXf& headOutput, int frames)
{
    const maths::ProductTerm input { rechannel.weights.data(), (int) rechannel.weights.cols(), layerInput.data(),
                                     layerInput.rows() };
    maths::fusedBlockProduct ((int) rechannel.weights.rows(), frames, nullptr, &input, 1, nullptr, 0,
                              &layerBuffers[0] (0, bufferStart), layerBuffers[0].rows());

    for (size_t l = 0; l < layers.size(); ++l)
    {
        // An inner layer writes into the next layer's buffer at bufferStart, so its output joins
        // that layer's history. The last layer has no successor and writes from column 0 of
        // layerOutput. The layers must run in order, as one reads what the one before wrote.
        const bool last = l + 1 == layers.size();
        layers[l].processBlock (layerBuffers[l], condition, headInput, last ? layerOutput : layerBuffers[l + 1],
                                bufferStart, last ? 0 : bufferStart, frames);
    }

    // Runs after the loop because headInput is complete only when the last layer has added its
    // share. Without a residual the product overwrites headOutput, so old values there do not
    // matter.
    const maths::ProductTerm head { headRechannel.weights.data(), (int) headRechannel.weights.cols(),
                                    headInput.data(), headInput.rows() };
    maths::fusedBlockProduct ((int) headRechannel.weights.rows(), frames,
                              headRechannel.withBias ? headRechannel.bias.data() : nullptr, &head, 1, nullptr, 0,
                              headOutput.data(), headOutput.rows());
}

void WaveNetLayerGroup::rewindLayerBuffers()
{
    // Moves the recent history back to the front. With start 14, bufferStart 100 and a history of
    // 8, columns 92 to 99 go to 6 to 13. A layer's history is at most start, so the target column
    // is not negative.
    const int start = receptiveField() - 1;
    for (size_t l = 0; l < layers.size(); ++l)
    {
        const int history = layers[l].historyNeeded();
        auto& buffer = layerBuffers[l];
        // Front to back: the destination never starts after the source.
        for (int i = 0; i < history; ++i)
            buffer.col (start - history + i) = buffer.col (bufferStart - history + i);
    }
    bufferStart = start;
}

void WaveNetLayerGroup::prepareLayerBuffers (int frames)
{
    // Has to run before a piece is written, as it makes room up to bufferStart + frames. After a
    // rewind layerBufferBlockLength columns are free, so frames must not exceed that.
    if (! layerBuffers.empty() && bufferStart + frames > (int) layerBuffers[0].cols())
        rewindLayerBuffers();
}

// Turns the piece just processed into history; called earlier, it would make the layers read and
// write at the wrong columns.
void WaveNetLayerGroup::advanceLayerBuffers (int frames) { bufferStart += frames; }

int WaveNetLayerGroup::receptiveField() const
{
    int field = 1;
    for (const auto& layer : layers)
        field += layer.historyNeeded();
    return field;
}

int WaveNetLayerGroup::historyLength() const { return receptiveField() - 1; }

int WaveNetLayerGroup::channelCount() const
{
    if (layers.empty() || layers[0].convolution.taps.empty())
        return 0;
    // A tap's columns are its input channels, which are not doubled for gated layers as its rows
    // are.
    return (int) layers[0].convolution.taps[0].cols();
}

void WaveNetLayerGroup::loadWeights (WeightCursor& cursor)
{
    rechannel.loadWeights (cursor);
    for (auto& layer : layers)
        layer.loadWeights (cursor);
    headRechannel.loadWeights (cursor);
}

void WaveNetLayerGroup::setMaximumBlockSize (int frames)
{
    rechannel.setFrameCount (frames);
    headRechannel.setFrameCount (frames);
    for (auto& layer : layers)
        layer.setMaximumBlockSize (frames);
}

void WaveNetLayerGroup::setFrameCount (int frames)
{
    // A piece and the receptive field must fit together into layerBufferBlockLength columns; an
    // exact fit still passes.
    if (layerBufferBlockLength - frames < receptiveField())
        throw std::runtime_error ("Asked to accept a buffer of " + std::to_string (frames)
                                  + " samples, but the buffer is too short (" + std::to_string (layerBufferBlockLength)
                                  + ") to get out of the recptive field (" + std::to_string (receptiveField())
                                  + "); copy errors could occur!\n");
    for (auto& layer : layers)
        layer.setFrameCount (frames);
}

//==============================================================================
WaveNetHead::WaveNetHead (int inputSize, int layerCount, int headChannels, const std::string& activationName)
    : channels (headChannels), finalMixer (layerCount > 0 ? headChannels : inputSize, 1, true),
      activation (activations::findActivation (activationName))
{
    if (activation == nullptr)
        throw std::runtime_error ("Unrecognized activation " + activationName);

    // Sizes run from inputSize to channels, stay at channels, and end at 1 in the last layer; a
    // single layer goes straight from inputSize to 1. Buffers hold the results between layers, so
    // three layers need two.
    for (int i = 0; i < layerCount; ++i)
    {
        layers.emplace_back (i == 0 ? inputSize : channels, i == layerCount - 1 ? 1 : channels, true);
        if (i < layerCount - 1)
            buffers.emplace_back();
    }
}

void WaveNetHead::loadWeights (WeightCursor& cursor)
{
    for (auto& layer : layers)
        layer.loadWeights (cursor);
}

void WaveNetHead::setFrameCount (int frames)
{
    for (auto& buffer : buffers)
        if (buffer.rows() != channels || buffer.cols() != frames)
            buffer.setZero (channels, frames);
}

void WaveNetHead::processBlock (Eigen::MatrixXf& inputs, Eigen::MatrixXf& outputs)
{
    if (layers.empty())
        return;

    // Overwrites the caller's inputs with their activated values. An activation precedes each
    // layer, so the final result is left unactivated.
    activation->applyToMatrix (inputs);
    if (layers.size() == 1)
    {
        outputs = layers[0].applyToNew (inputs, (int) inputs.cols());
        return;
    }

    buffers[0] = layers[0].applyToNew (inputs, (int) inputs.cols());
    for (size_t i = 1; i < layers.size(); ++i)
    {
        activation->applyToMatrix (buffers[i - 1]);
        auto result = layers[i].applyToNew (buffers[i - 1], (int) buffers[i - 1].cols());
        if (i == layers.size() - 1)
            outputs = std::move (result);
        else
            buffers[i] = std::move (result);
    }
}

void WaveNetHead::applyActivation (Eigen::MatrixXf& matrix) { activation->applyToMatrix (matrix); }

//==============================================================================
long long WaveNet::expectedWeightCount (const std::vector<WaveNetLayerGroupConfig>& configs)
{
    // Example: one ungated group with 2 channels, kernel size 3, a single dilation, head size 1,
    // input and condition size 1 and no head bias has 22 weights in its layer, 2 in the rechannel
    // and 2 in the head rechannel, 27 with the head scale.
    WideCount count = 1; // head scale
    for (const auto& config : configs)
    {
        const WideCount channels = config.channels;
        const WideCount outChannels = config.gated ? 2 * channels : channels;
        // In order: convolution taps, their bias, the input mixin without bias, the channel mixer
        // and its bias. This must follow what the layers read in loadWeights.
        const WideCount perLayer = outChannels * channels * config.kernelSize + outChannels
                                   + outChannels * config.conditionSize + channels * channels + channels;
        count += channels * config.inputSize + (WideCount) config.dilations.size() * perLayer
                 + (WideCount) config.headSize * channels + (config.headHasBias ? config.headSize : 0);
    }
    return saturatedCount (count);
}

WaveNet::WaveNet (const std::vector<WaveNetLayerGroupConfig>& configs, float scale, bool withHead,
                  std::vector<float> weights, double sampleRate)
    : DSP (sampleRate), headScale (scale)
{
    if (withHead)
        throw std::runtime_error ("Head not implemented!");

    checkModelSize ("number of layer arrays", (long long) configs.size(), 1, NamLimits::maxLayerGroups);
    for (size_t g = 0; g < configs.size(); ++g)
        checkGroupConfig (configs, g);

    // Every size is bounded now, so the count cannot overflow; compare before reading anything.
    const long long expected = expectedWeightCount (configs);
    const long long provided = (long long) weights.size();
    if (provided < expected)
        throw std::runtime_error ("Weight mismatch: provided " + std::to_string (provided)
                                  + " weights, but the model expects more.");
    if (provided > expected)
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (expected) + " weights, but "
                                  + std::to_string (provided) + " were provided.");

    long long bufferBytes = 0;
    // A group checks its own buffers, but the limit also applies to the model, so the sum is
    // tested before a group is built.
    for (const auto& config : configs)
        bufferBytes += layerBufferBytes (config);
    checkModelSize ("layer buffer bytes", bufferBytes, 0, NamLimits::maxLayerBufferBytes);

    layerGroups.reserve (configs.size());
    for (size_t g = 0; g < configs.size(); ++g)
    {
        const auto& config = configs[g];
        layerGroups.emplace_back (config.inputSize, config.conditionSize, config.headSize, config.channels,
                                  config.kernelSize, config.dilations, config.activation, config.gated,
                                  config.headHasBias);
        // The matrices get their heights here and no columns; sizeBlockMatrices adds those.
        // headArrays has one entry more than there are groups: group g adds to entry g and writes
        // its head output to entry g + 1.
        groupOutputs.emplace_back (config.channels, 0);
        if (g == 0)
            headArrays.emplace_back (config.channels, 0);
        headArrays.emplace_back (config.headSize, 0);
    }

    headOutput.resize (1, 0);
    loadWeights (weights);

    // History adds up across groups: two groups with a receptive field of 15 give 1 + 14 + 14 = 29
    // samples.
    warmUpSamples = 1;
    for (const auto& group : layerGroups)
        warmUpSamples += group.historyLength();
}

void WaveNet::loadWeights (const std::vector<float>& weights)
{
    WeightCursor cursor (weights);
    for (auto& group : layerGroups)
        group.loadWeights (cursor);
    // The final weight replaces the scale given to the constructor.
    headScale = cursor.next();

    if (cursor.remaining() > 0)
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (cursor.consumed())
                                  + " weights, but " + std::to_string (weights.size()) + " were provided.");
}

void WaveNet::setMaximumBlockSize (int size)
{
    DSP::setMaximumBlockSize (size);
    // Larger sizes can be clamped because processBlock cuts a block into pieces; the lower bound
    // of 1 keeps that loop advancing.
    sizeBlockMatrices (std::clamp (size, 1, processingChunk));
}

void WaveNet::sizeBlockMatrices (int columns)
{
    // Resizing may discard the contents, which loses no signal: history lies in the layer buffers,
    // and these are not resized here.
    blockCapacity = columns;
    condition.resize (1, columns);
    for (auto& matrix : groupOutputs)
        matrix.resize (matrix.rows(), columns);
    for (auto& matrix : headArrays)
        matrix.resize (matrix.rows(), columns);
    headOutput.setZero (1, columns);

    for (auto& group : layerGroups)
        group.setMaximumBlockSize (columns);
}

int WaveNet::warmUpLength() { return warmUpSamples; }

void WaveNet::setCondition (const float* input, int frames)
{
    condition.row (0).head (frames) = Eigen::Map<const Eigen::RowVectorXf> (input, frames);
}

void WaveNet::advanceLayerBuffers (int frames)
{
    for (auto& group : layerGroups)
        group.advanceLayerBuffers (frames);
}

void WaveNet::prepareLayerBuffers (int frames)
{
    for (auto& group : layerGroups)
        group.prepareLayerBuffers (frames);
}

void WaveNet::processBlock (const float* input, float* output, int frames)
{
    // A model used before any block size was given still gets its matrices (once).
    if (blockCapacity == 0)
        sizeBlockMatrices (processingChunk);

    // With a capacity of 256, 1000 frames run as 256, 256, 256 and 232. The layer buffers carry
    // the state, so a piece continues where the one before ended.
    for (int done = 0; done < frames;)
    {
        const int piece = std::min (frames - done, blockCapacity);
        processPiece (input + done, output + done, piece);
        done += piece;
    }
}

void WaveNet::processPiece (const float* input, float* output, int frames)
{
    // Room is made first, and the input is copied before any output is written, so both pointers
    // may name the same buffer.
    prepareLayerBuffers (frames);
    setCondition (input, frames);

    // Only the columns of this block are read, so only they need clearing.
    headArrays[0].leftCols (frames).setZero();

    // The first group takes the samples themselves as input, later ones the preceding group's
    // output; the condition is the samples for all of them.
    for (size_t g = 0; g < layerGroups.size(); ++g)
        layerGroups[g].processBlock (g == 0 ? condition : groupOutputs[g - 1], condition, headArrays[g],
                                     groupOutputs[g], headArrays[g + 1], frames);

    const auto& last = headArrays.back();
    for (int t = 0; t < frames; ++t)
        output[t] = last (0, t) * headScale;

    // The start columns may move only now, as the groups read and wrote at the old ones.
    advanceLayerBuffers (frames);
}

} // namespace nam::wavenet
