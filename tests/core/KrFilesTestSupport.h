#pragma once

// Shared helpers of the impulse-response, preset-file and upload tests: the Documents
// storage, a UI double with a scripted save dialog, generated audio files, a naive DFT
// and a started simulated device.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <complex>
#include <map>

#include "support/sim/KrHarness.h"

/** FileStatus in test messages. */
inline void PrintTo (FileStatus status, std::ostream* os)
{
    *os << toString (status);
}

namespace krfiles
{
/** The test's Documents folder (below the private HOME). */
inline juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

/** Removes every stored record and preset file of earlier tests. */
inline void cleanStorage()
{
    documents().getChildFile ("PEL").deleteRecursively();
}

/** Path -> content of every file below a folder (for "nothing changed on disk"). */
inline std::map<juce::String, juce::MemoryBlock> snapshotFolder (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        files[entry.getFile().getFullPathName()] = data;
    }
    return files;
}

/** Records the UI calls the protocol makes and answers the save dialog with `saveAs`
    (a default File: cancelled). */
class RecordingUi : public UiServices
{
public:
    RecordingUi() { UiServices::install (this); }
    ~RecordingUi() override { UiServices::install (nullptr); }

    void showHints (HintType h) override { calls.add ("hint " + juce::String (static_cast<int> (h))); }
    void showPresetProgressPanel (int total, int mode) override
    {
        calls.add ("progress " + juce::String (total) + " " + juce::String (mode));
    }
    void progressAdd() override { ++progress; }
    void showResponsesMissing (const juce::StringArray& presets) override { calls.add ("responsesMissing " + presets.joinIntoString (",")); }

    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           std::function<void (const juce::File&)> done) override
    {
        dialogTitle = title;
        dialogInitial = initial;
        dialogPatterns = patterns;
        ++dialogs;
        if (done)
            done (saveAs);
    }

    juce::StringArray calls;
    int progress = 0;
    juce::File saveAs;
    juce::String dialogTitle, dialogPatterns;
    juce::File dialogInitial;
    int dialogs = 0;
};

/** Writes an audio file of the given format; channel c holds samples scaled by 1 / (c + 1). */
inline bool writeAudio (const juce::File& file, double rate, int bits, int channels, const std::vector<float>& samples)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned> (channels), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (channels, static_cast<int> (samples.size()));
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < samples.size(); ++i)
            buffer.setSample (c, static_cast<int> (i), samples[i] / static_cast<float> (c + 1));
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** A decaying noisy response, time order. */
inline std::vector<float> decayingResponse (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> r (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        r[static_cast<size_t> (i)] = 0.6f * std::exp (-static_cast<float> (i) / 300.0f) * (random.nextFloat() * 2.0f - 1.0f);
    r[0] = 0.7f;
    return r;
}

/** Smallest and largest magnitude of bins 136..1023 of the 16,384-point DFT of a response
    in time order, computed naively in double precision. */
inline std::pair<double, double> bandMagnitudes (const std::vector<float>& timeOrder)
{
    constexpr int n = 16384;
    constexpr int first = 136;
    constexpr int last = 1023;
    double lo = 1e300, hi = 0.0;
    for (int k = first; k <= last; ++k)
    {
        std::complex<double> sum = 0.0;
        const double w = -2.0 * juce::MathConstants<double>::pi * k / n;
        for (size_t t = 0; t < timeOrder.size(); ++t)
            sum += static_cast<double> (timeOrder[t]) * std::polar (1.0, w * static_cast<double> (t));
        const double m = std::abs (sum);
        lo = std::min (lo, m);
        hi = std::max (hi, m);
    }
    return { lo, hi };
}

/** Buffer order (last sample first) to time order and back. */
inline std::vector<float> reversed (std::vector<float> v)
{
    std::reverse (v.begin(), v.end());
    return v;
}

/** The float samples of a bus payload of 8,192 bytes. */
inline std::vector<float> floatsOf (const std::vector<juce::uint8>& payload)
{
    std::vector<float> v (payload.size() / sizeof (float));
    std::memcpy (v.data(), payload.data(), v.size() * sizeof (float));
    return v;
}

/** The device's requests of one command, resends counted once. */
inline std::vector<sysex::Bytes> sentWith (sim::KrHarness& h, uint8_t command, int sub = -1)
{
    std::vector<sysex::Bytes> result;
    for (const auto& m : sim::requestsWithoutResends (*h.device))
        if (m.getRawDataSize() > 5 && m.getRawData()[3] == sysex::commandFrame && m.getRawData()[4] == command
            && (sub < 0 || m.getRawData()[5] == sub))
            result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    return result;
}

/** A started device of the model: storage cleaned first (unless kept), the start-up
    read-out run and every follow-up (impulse-response downloads) finished, logs cleared. */
inline std::unique_ptr<sim::KrHarness> startDevice (const sim::KrModelCase& c, bool keepStorage = false,
                                                    const std::function<void (sim::KrFamilyProfile&)>& prepare = {},
                                                    const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming())
{
    if (! keepStorage)
        cleanStorage();

    auto h = std::make_unique<sim::KrHarness> (c, 7, true, timing);
    EXPECT_TRUE (h->connected);
    if (prepare)
    {
        const auto lock = h->device->lockState();
        prepare (h->profile());
    }
    EXPECT_TRUE (h->runStartUp());
    EXPECT_TRUE (h->engine.sentAndAnswered());
    h->bus.clear();
    h->device->clearLogs();
    return h;
}
} // namespace krfiles
