#pragma once

// Fixtures for the model-file tests, built by the tests themselves: a private temporary folder,
// small ".nam" documents, lite-family documents and ".namb" files, ".image" files and deep
// tone-image files written byte by byte (independently of the capture engine's chunk writer).

#include "models/ModelInfoRecord.h"
#include "models/ModelPaths.h"
#include "models/NamValidation.h"
#include "models/ToneImageFiles.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace modeltest
{
using nlohmann::json;

/** A fresh folder under the test's temporary HOME, removed with the object. */
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "marovista-models-XXXXXX").string();
        path = ::mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
    }

    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    /** The path of a file in the folder. */
    std::string file (const std::string& name) const { return path + "/" + name; }

    std::string path;
};

inline void writeBytes (const std::string& path, const void* data, size_t size)
{
    std::ofstream stream (path, std::ios::binary | std::ios::trunc);
    stream.write (static_cast<const char*> (data), (std::streamsize) size);
}

inline void writeBytes (const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeBytes (path, bytes.data(), bytes.size());
}

inline void writeText (const std::string& path, const std::string& text)
{
    writeBytes (path, text.data(), text.size());
}

inline std::u16string wide (const std::string& utf8)
{
    return modelfiles::utf8ToUtf16 (utf8);
}

/** The smallest ".nam" model: a Linear model of the given taps (no bias). */
inline json linearDocument (const std::vector<float>& taps, double sampleRate = 48000.0)
{
    return json { { "version", "0.5.4" },
                  { "architecture", "Linear" },
                  { "config", { { "receptive_field", (int) taps.size() }, { "bias", false } } },
                  { "weights", taps },
                  { "sample_rate", sampleRate } };
}

/** A model that passes its input unchanged. */
inline json identityDocument() { return linearDocument ({ 1.0f }); }

/** The lite family's kernel and dilation patterns. */
inline std::vector<int> liteKernels() { return { 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 15, 15, 6, 6, 6, 6, 6, 6, 6 }; }
inline std::vector<int> liteDilations()
{
    return { 1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239 };
}

/** A valid lite-family layer array of C channels. */
inline json liteLayerArray (int channels)
{
    return json { { "kernel_sizes", liteKernels() },
                  { "dilations", liteDilations() },
                  { "head", { { "kernel_size", 16 }, { "out_channels", 1 }, { "bias", true } } },
                  { "layer1x1", { { "active", true } } },
                  { "head1x1", { { "active", false } } },
                  { "activation", { { "type", "LeakyReLU" }, { "negative_slope", 0.01 } } },
                  { "channels", channels } };
}

/** Weights i * 0.001 - 1 (distinct, exactly known). */
inline std::vector<double> liteWeights (size_t count)
{
    std::vector<double> weights (count);
    for (size_t i = 0; i < count; ++i)
        weights[i] = (double) i * 0.001 - 1.0;
    return weights;
}

/** A plain lite-family ".nam" document of C channels with the right number of weights. */
inline json liteDocument (int channels)
{
    return json { { "version", "0.7.0" },
                  { "architecture", "WaveNet" },
                  { "config", { { "layers", json::array ({ liteLayerArray (channels) }) } } },
                  { "weights", liteWeights ((size_t) modelfiles::liteFamilyWeightCount (channels)) } };
}

/** A "SlimmableContainer" document whose submodels are the given plain documents. */
inline json containerDocument (const std::vector<json>& models)
{
    json submodels = json::array();
    for (const auto& model : models)
        submodels.push_back ({ { "max_value", 1.0 }, { "model", model } });
    return json { { "architecture", "SlimmableContainer" }, { "config", { { "submodels", submodels } } } };
}

/** A ".namb" file: 32-byte header (version at 4, weights offset at 12, count at 16), then
    `count` weights right after the header unless told otherwise. */
inline std::vector<uint8_t> nambBytes (uint32_t count, uint16_t version = 1, uint32_t offset = 32, size_t weightsPresent = SIZE_MAX)
{
    const size_t present = weightsPresent == SIZE_MAX ? count : weightsPresent;
    std::vector<uint8_t> bytes (32 + present * sizeof (float));
    std::memcpy (bytes.data(), "NAMB", 4);
    std::memcpy (bytes.data() + 4, &version, sizeof (version));
    std::memcpy (bytes.data() + 12, &offset, sizeof (offset));
    std::memcpy (bytes.data() + 16, &count, sizeof (count));
    for (size_t i = 0; i < present; ++i)
    {
        const float value = (float) i * 0.5f - 3.0f;
        std::memcpy (bytes.data() + 32 + i * sizeof (float), &value, sizeof (value));
    }
    return bytes;
}

/** A ".image" file from two arrays (time order) and a gain, coded with serializeData. */
inline std::vector<uint8_t> toneImageBytes (const std::vector<float>& first, const std::vector<float>& second, float gain)
{
    std::vector<uint8_t> bytes (modelfiles::kToneImageFileSize);
    std::vector<float> coded (modelfiles::kCodedBlockLength);
    modelfiles::serializeData (first.data(), coded.data());
    std::memcpy (bytes.data(), coded.data(), coded.size() * sizeof (float));
    modelfiles::serializeData (second.data(), coded.data());
    std::memcpy (bytes.data() + coded.size() * sizeof (float), coded.data(), coded.size() * sizeof (float));
    std::memcpy (bytes.data() + modelfiles::kToneImageGainOffset, &gain, sizeof (gain));
    return bytes;
}

/** One slot of a deep tone-image fixture. */
struct DeepSlotFixture
{
    int32_t id;
    float value;
    std::vector<float> first;  // time order
    std::vector<float> second; // time order
};

/** A slot whose arrays are base + index (first) and -(base + index) (second). */
inline DeepSlotFixture deepSlot (int32_t id, float value, float base)
{
    DeepSlotFixture slot { id, value, std::vector<float> (1024), std::vector<float> (1024) };
    for (int i = 0; i < 1024; ++i)
    {
        slot.first[(size_t) i] = base + (float) i;
        slot.second[(size_t) i] = -(base + (float) i);
    }
    return slot;
}

/** Writes chunks byte by byte: size, value, name padded to 4 bytes, data. */
class ChunkWriter
{
public:
    explicit ChunkWriter (std::vector<uint8_t>& target) : bytes (target) {}

    /** Appends a chunk with raw data at the end; returns its offset. */
    size_t add (const std::string& name, const void* data, size_t length)
    {
        const size_t start = bytes.size();
        const size_t nameArea = (name.size() + 1 + 3) / 4 * 4;
        const auto size = (int32_t) (8 + nameArea + length);
        bytes.resize (start + 8 + nameArea + length + (size_t) ((4 - size % 4) % 4), 0);
        std::memcpy (bytes.data() + start, &size, 4);
        std::memcpy (bytes.data() + start + 8, name.data(), name.size());
        if (length > 0)
            std::memcpy (bytes.data() + start + 8 + nameArea, data, length);
        return start;
    }

    /** Sets the size field of the chunk at offset to end at the current end. */
    void close (size_t offset)
    {
        const auto size = (int32_t) (bytes.size() - offset);
        std::memcpy (bytes.data() + offset, &size, 4);
    }

    std::vector<uint8_t>& bytes;
};

/** The chunk tree of the given slots (names gain<n>, norm<n>, G1<n>, G2<n>). */
inline std::vector<uint8_t> deepChunkTree (const std::vector<DeepSlotFixture>& slots)
{
    std::vector<uint8_t> tree;
    ChunkWriter writer (tree);
    const size_t root = writer.add ("MLCapture", nullptr, 0);
    for (size_t n = 0; n < slots.size(); ++n)
    {
        const auto number = std::to_string (n);
        writer.add ("gain" + number, &slots[n].id, 4);
        writer.add ("norm" + number, &slots[n].value, 4);
        writer.add ("G1" + number, slots[n].first.data(), 4096);
        writer.add ("G2" + number, slots[n].second.data(), 4096);
    }
    writer.close (root);
    return tree;
}

/** A whole 196,628-byte deep tone-image file: the tree, zero padding, then the trailer 1..20. */
inline std::vector<uint8_t> deepImageBytes (const std::vector<uint8_t>& tree)
{
    std::vector<uint8_t> bytes (modelfiles::kDeepImageFileSize, 0);
    if (! tree.empty())
        std::memcpy (bytes.data(), tree.data(), std::min (tree.size(), modelfiles::kDeepImageChunkAreaSize));
    for (size_t i = 0; i < modelfiles::kDeepImageTrailerSize; ++i)
        bytes[modelfiles::kDeepImageChunkAreaSize + i] = (uint8_t) (i + 1);
    return bytes;
}

inline std::vector<uint8_t> deepImageBytes (const std::vector<DeepSlotFixture>& slots)
{
    return deepImageBytes (deepChunkTree (slots));
}

/** n slots with ids 10, 11, ... and values 0.5, 1.5, ... */
inline std::vector<DeepSlotFixture> deepSlots (int count)
{
    std::vector<DeepSlotFixture> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back (deepSlot (10 + i, 0.5f + (float) i, 1000.0f * (float) i));
    return slots;
}

/** Reproducible pseudo-random numbers. */
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ULL + 1) {}

    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    /** 0 .. limit - 1. */
    size_t below (size_t limit) { return limit == 0 ? 0 : (size_t) (next() % limit); }

    /** -1 .. 1. */
    float unit() { return (float) ((double) (next() >> 11) / 4503599627370496.0 - 1.0); }

private:
    uint64_t state;
};
} // namespace modeltest
