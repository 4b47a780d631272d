#pragma once

#include <cstdint>
#include <mutex>

#include "models/capture/CaptureTypes.h"

namespace capture
{
/** Samples one tone or level step records. */
constexpr int kRecordingLength = 16384;
/** Most tones of the tone sweep. */
constexpr int kMaxTones = 128;
/** Level steps of the level sweep. */
constexpr int kLevelSteps = 24;
/** Length of each ring of the linear probe. */
constexpr int kProbeRingLength = 12288;
/** Characters of a capture name. */
constexpr int kCaptureNameLength = 32;
/** Samples of the built-in test phrase. */
constexpr int kTestPhraseLength = 32768;

/** The capture engine's one process-wide record. All zero before any operation runs; the
    engine's operations read and write it without locking. Callers that reach the engine from
    more than one thread hold captureEngineMutex() around every call. */
struct CaptureEngineState
{
    // Host interface: one block of 16 samples each way.
    float dryBlock[kBlockSize];
    float returnBlock[kBlockSize];
    float sendBlock[kBlockSize];
    float monitorBlock[kBlockSize];

    // Control.
    int32_t captureState;
    float outputGain;
    int32_t passThrough;
    float noiseLevel;
    BiquadSection returnHighPass;
    BiquadSection modelHighPass;
    int32_t captureTreeAllocFailed;

    // Verification.
    float inputGain;
    BlockFirFilter g1Filter;
    BlockFirFilter g2Filter;
    BlockFirFilter correctionFilter;
    float savedCorrection[kFilterTaps];
    int32_t requestedSource;
    int32_t currentSource;
    int32_t crossfadeActive;
    int32_t crossfadePosition;
    int32_t spectrumAccumulating;
    int32_t testPhraseActive;
    uint32_t testPhrasePosition;

    // Deep-capture slots and player levels.
    DeepCaptureSlot deepSlots[kDeepSlotCount];
    float deepPosition;
    float deepOutputLevel;
    float deepBypassLevel;
    int32_t deepBypass;
    float driveGain;
    BlockFirFilter deepG1Filter;
    BlockFirFilter deepG2Filter;
    char captureName[kCaptureNameLength];
    int32_t slotSelection;
    int32_t interpolationAllocFailed;

    // Spectral toolkit failure flags.
    int32_t spectrumAllocFailed;
    int32_t minimumPhaseAllocFailed;

    // Tone sweep.
    float toneFrequencies[kMaxTones];
    int32_t toneBins[kMaxTones];
    int32_t harmonicBins[kMaxTones];
    uint32_t toneCount;
    uint32_t harmonicCount;
    uint32_t toneIndex;
    uint32_t toneSampleCount;
    float* toneSendBlock;
    const float* toneReturnBlock;
    float toneRecording[kRecordingLength];
    float fundamentalLevels[kMaxTones];
    float harmonicLevels[kMaxTones];
    float toneResponseDb[kMaxTones];
    float responseDb[kHalfSpectrum];
    float g1CurveDb[kHalfSpectrum];
    float g2CurveDb[kHalfSpectrum];
    float capturedG1[kSpectrumSize];
    float capturedG2[kSpectrumSize];
    int32_t toneAllocFailed;

    // Level sweep and linear probe.
    uint32_t randomState;
    float multisine[kSpectrumSize];
    float levelTable[kLevelSteps];
    int32_t referenceLevelStep;
    float* levelSendBlock;
    const float* levelReturnBlock;
    uint32_t levelStep;
    uint32_t levelSampleCount;
    float levelRecording[kRecordingLength];
    float levelDistortionRatio[kLevelSteps];
    float referenceLevel;
    uint32_t selectedLevelStep;
    float selectedLevelPower;
    float linearProbe[kSpectrumSize];
    float probeSendRing[kProbeRingLength];
    float probeReturnRing[kProbeRingLength];
    uint32_t probeRingIndex;
    float crossSpectrumSum[2 * kSpectrumSize];
    uint32_t probeFrameCount;
    float levelSweepResponse[kSpectrumSize];
    int32_t levelAllocFailed;

    // Transfer capture (heap buffers owned by the record).
    float* transferRingA;
    float* transferRingB;
    float* transferSumA;
    float* transferSumB;
    uint32_t transferWriteIndex;
    uint32_t transferSampleCount;
    uint32_t transferFrameLength;
    uint32_t transferRingLength;
    uint32_t transferFrameCount;
    int32_t accumulationArmed;
    int32_t transferAllocFailed;

    // Tone-stack models.
    ToneStackMatrix toneStackMatrix;
    ToneStackState toneStackState;
    BiquadHistory voicingHistory1;
    float voicingHistory2[4];

    // Drive models and filter chains of the deep-capture player.
    int32_t toneMode;
    int32_t voicingType;
    int32_t driveType;
    int32_t filterChainType;
    float drivePreCoefficients[8];
    float drivePreHistory[6];
    ParallelSectionHistory driveBankHistory[6];
    LevelRamp driveLevel;
    float filterChainCoefficients[13];
    float filterChainHistory[10];
};

/** The engine's record (static storage, zero at start). */
CaptureEngineState& engineState() noexcept;

/** Lock for callers that reach the engine from more than one thread (the model loader and its
    worker thread); the engine itself never takes it. */
std::mutex& captureEngineMutex() noexcept;

/** Releases the record's heap buffers and sets every field back to zero, as at process start.
    Any thread, with captureEngineMutex() held when others may use the engine. */
void resetEngineState() noexcept;
} // namespace capture
