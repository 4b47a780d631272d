#pragma once

#include <atomic>
#include <map>
#include <string>

#include <Eigen/Dense>

namespace nam::activations
{

/** An elementwise function applied in place to model signals. The objects are stateless and
    shared by every model through activationRegistry(); any thread may apply them. */
class Activation
{
public:
    virtual ~Activation() = default;

    /** Replaces each of count floats from data on by the function's value; nothing for count <= 0. */
    virtual void applyInPlace (float* data, long count);

    /** Applies the function to a range of whole columns. */
    virtual void applyToBlock (Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> columns);

    /** Applies the function to any rectangular block (column by column, so strided blocks work too). */
    virtual void applyToBlock (Eigen::Block<Eigen::MatrixXf> block);

    /** Applies the function to every element of a matrix. */
    virtual void applyToMatrix (Eigen::MatrixXf& matrix);

    /** For whole blocks of a model's signals: applyInPlace, or where a function has one, a fast
        vectorised form within a few units in the last place of it. */
    virtual void applyFast (float* data, long count);

    /** applyFast, and each result added to sums[i] (sums must not overlap data). */
    virtual void applyFastAccumulating (float* data, float* sums, long count);
};

/** tanh computed in double precision and rounded to float; the fast form in float. */
class ActivationTanh : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
    void applyFast (float* data, long count) override;
    void applyFastAccumulating (float* data, float* sums, long count) override;
};

/** x limited to [-1, 1]; NaN stays NaN. */
class ActivationHardTanh : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
};

/** The rational tanh approximation in float (tends to about 1.0081, unclamped). */
class ActivationFastTanh : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
};

/** x when x > 0, else 0 (NaN becomes 0). */
class ActivationReLU : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
};

/** x when x > 0, else 0.01 x. */
class ActivationLeakyReLU : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
};

/** 1 / (e + 1) with e = exp (-x) computed in double and rounded to float; the fast form in float. */
class ActivationSigmoid : public Activation
{
public:
    void applyInPlace (float* data, long count) override;
    void applyFast (float* data, long count) override;
};

/** The process-wide map from activation name (case-sensitive) to its shared object:
    "Tanh", "Hardtanh", "Fasttanh", "ReLU", "LeakyReLU", "Sigmoid". Filled on first use, before
    any model is built; changed afterwards only by useRationalTanh / useExactTanh. */
std::map<std::string, Activation*>& activationRegistry();

/** The registry's object for name, or nullptr when the name is unknown. */
Activation* findActivation (const std::string& name);

/** Points "Tanh" at the rational approximation for models built afterwards and switches the
    LSTM cells to it. Not safe while models are being built or run on other threads. */
void useRationalTanh();

/** Undoes useRationalTanh. Same thread rule. */
void useExactTanh();

/** True while useRationalTanh is in effect; read by the LSTM cells at every step. */
extern std::atomic<bool> rationalTanhActive;

} // namespace nam::activations
