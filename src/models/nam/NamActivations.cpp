/*
 * Applies activation functions to model signals through one shared object per function, found by
 * name in a process-wide registry. Callers look a name up once and keep the pointer. Matrix and
 * block calls all come down to applyInPlace on runs of contiguous floats, while the fast calls
 * fall back to it unless a function brings its own vectorised form. Switching between exact and
 * rational tanh only redirects a registry entry and sets a flag.
 */
#include "models/nam/NamActivations.h"

#include "models/nam/NamVectorMaths.h"

namespace nam::activations
{

namespace
{
constexpr float leakySlope = 0.01f;

ActivationTanh tanhObject;
ActivationHardTanh hardTanhObject;
ActivationFastTanh fastTanhObject;
ActivationReLU reluObject;
ActivationLeakyReLU leakyReluObject;
ActivationSigmoid sigmoidObject;

// The entry that useRationalTanh replaced; null until its first call.
Activation* savedTanh = nullptr;
} // namespace

std::atomic<bool> rationalTanhActive { false };

//==============================================================================
void Activation::applyInPlace (float*, long) {}

void Activation::applyToBlock (Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> columns)
{
    // Whole columns of a column-major matrix lie back to back, so one call covers them all.
    applyInPlace (columns.data(), (long) columns.rows() * (long) columns.cols());
}

void Activation::applyToBlock (Eigen::Block<Eigen::MatrixXf> block)
{
    // A general block may have gaps between its columns, so each column is a run of its own.
    for (Eigen::Index column = 0; column < block.cols(); ++column)
        applyInPlace (block.col (column).data(), (long) block.rows());
}

void Activation::applyToMatrix (Eigen::MatrixXf& matrix)
{
    applyInPlace (matrix.data(), (long) matrix.rows() * (long) matrix.cols());
}

void Activation::applyFast (float* data, long count) { applyInPlace (data, count); }

void Activation::applyFastAccumulating (float* data, float* sums, long count)
{
    // data is overwritten with the results too, not only added to sums.
    applyFast (data, count);
    for (long i = 0; i < count; ++i)
        sums[i] += data[i];
}

void ActivationTanh::applyInPlace (float* data, long count) { maths::exactTanh (data, count); }

void ActivationTanh::applyFast (float* data, long count) { maths::fastTanh (data, count); }

void ActivationTanh::applyFastAccumulating (float* data, float* sums, long count)
{
    maths::fastTanhAccumulating (data, sums, count);
}

void ActivationHardTanh::applyInPlace (float* data, long count)
{
    // Written with comparisons rather than std::max/min so that NaN passes through.
    for (long i = 0; i < count; ++i)
    {
        float value = data[i] < -1.0f ? -1.0f : data[i];
        data[i] = value > 1.0f ? 1.0f : value;
    }
}

void ActivationFastTanh::applyInPlace (float* data, long count) { maths::rationalTanh (data, count); }

void ActivationReLU::applyInPlace (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = data[i] > 0.0f ? data[i] : 0.0f;
}

void ActivationLeakyReLU::applyInPlace (float* data, long count)
{
    for (long i = 0; i < count; ++i)
        data[i] = data[i] > 0.0f ? data[i] : leakySlope * data[i];
}

void ActivationSigmoid::applyInPlace (float* data, long count) { maths::exactSigmoid (data, count); }

void ActivationSigmoid::applyFast (float* data, long count) { maths::fastSigmoid (data, count); }

//==============================================================================
std::map<std::string, Activation*>& activationRegistry()
{
    static std::map<std::string, Activation*> registry {
        { "Tanh", &tanhObject },       { "Hardtanh", &hardTanhObject },   { "Fasttanh", &fastTanhObject },
        { "ReLU", &reluObject },       { "LeakyReLU", &leakyReluObject }, { "Sigmoid", &sigmoidObject },
    };
    return registry;
}

Activation* findActivation (const std::string& name)
{
    auto& registry = activationRegistry();
    auto found = registry.find (name);
    return found == registry.end() ? nullptr : found->second;
}

void useRationalTanh()
{
    rationalTanhActive = true;
    auto& registry = activationRegistry();
    // The check keeps a second call from saving the rational object over the exact one. Models
    // that already hold a pointer keep the function they were built with.
    if (registry["Tanh"] != registry["Fasttanh"])
    {
        savedTanh = registry["Tanh"];
        registry["Tanh"] = registry["Fasttanh"];
    }
}

void useExactTanh()
{
    rationalTanhActive = false;
    auto& registry = activationRegistry();
    // Without an earlier useRationalTanh the entries differ and nothing happens, so the null
    // savedTanh never reaches the registry.
    if (registry["Tanh"] == registry["Fasttanh"])
        registry["Tanh"] = savedTanh;
}

} // namespace nam::activations
