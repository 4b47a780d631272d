#pragma once

#include "models/ModelInfoRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Tone-image files (".image", 9,188 bytes: two coded blocks of 1,148 float32 and a float32
// gain) and deep tone-image files (196,628 bytes: an "MLCapture" chunk tree in the first
// 196,608 bytes, then a 20-byte trailer copied into the file's info record). Everything is
// little-endian. The decoders work on bytes already in memory and never read past them.

namespace modelfiles
{
/** Floats of one coded tone-image block. */
constexpr int kCodedBlockLength = 1148;
/** Bytes of a ".image" file. */
constexpr size_t kToneImageFileSize = 9188;
/** Byte offset of the gain in a ".image" file. */
constexpr size_t kToneImageGainOffset = 9184;
/** Bytes of a deep tone-image file. */
constexpr size_t kDeepImageFileSize = 196628;
/** Bytes of its chunk area. */
constexpr size_t kDeepImageChunkAreaSize = 196608;
/** Bytes of its trailer. */
constexpr size_t kDeepImageTrailerSize = 20;
/** Most used slots a deep tone-image file may have. */
constexpr int kMaxDeepImageSlots = kModelInfoSlots;

/** Codes 1,024 floats into a block of 1,148: the eight runs of 128 values at fixed places in a
    fixed shuffled order, the 124 other values filled with fresh random numbers from a
    generator seeded from the operating system at every call. Any thread. */
void serializeData (const float* input, float* output);

/** Decodes a coded block of 1,148 floats back into 1,024 (reads only the eight runs). Any
    thread. */
void deserializeData (float* output, const float* input);

/** Where run k of a coded block starts (first float index), for tests and other tools. */
int codedBlockPosition (int run);

/** A decoded tone image: both arrays last sample first (as the callbacks receive them). */
struct ToneImageData
{
    float first[kToneImageLength];
    float second[kToneImageLength];
    float gain;
};

/** Decodes a ".image" file held in memory; false unless size is exactly 9,188. */
bool decodeToneImageFile (const uint8_t* bytes, size_t size, ToneImageData& out);

/** One used slot of a deep tone image: both arrays last sample first. */
struct DeepImageSlot
{
    int32_t id;
    float value;
    float first[kToneImageLength];
    float second[kToneImageLength];
};

/** A decoded deep tone image. */
struct DeepImageData
{
    std::vector<DeepImageSlot> slots; ///< the used slots in file order
    uint8_t trailer[kDeepImageTrailerSize];
};

/** Decodes a deep tone-image file held in memory; false unless size is exactly 196,628 and at
    most 11 slots are used. The chunk tree is read only inside the chunk area. */
bool decodeDeepImageFile (const uint8_t* bytes, size_t size, DeepImageData& out);

/** The info record of a decoded deep tone image for the file at utf8Path. */
ModelInfoRecord makeDeepImageInfo (const std::string& utf8Path, const DeepImageData& image);
} // namespace modelfiles
