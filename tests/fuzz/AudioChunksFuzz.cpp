// Impulse-response import of WAV, RF64, AIFF and AIFF-C files built from the input
// (AudioChunks.h), so that every container, chunk and format size takes extreme values
// directly: the whole import as AudioImportFuzz runs it, and both readers of a copy fed the
// built bytes themselves.

#include "AudioChunks.h"
#include "FuzzSupport.h"

#include "protocol/IRWavFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/WavConverter.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto recipe = audiochunks::read (data, size);
    const auto file = audiochunks::build (recipe);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<float> samples (2048);
    PelMidiTransmissionBase::readIRWav (file.data(), file.size(), formats, samples.data());
    irwav::readIRWav (file.data(), file.size(), samples.data());

    const auto input = fuzz::scratchFile (file.data(), file.size(), audiochunks::extension (recipe));
    WavConverter converter;
    converter.setMaxOutputSamples ((juce::int64) samples.size());
    const auto converted = converter.convertToTemporaryFile (input.getFullPathName(), 48000.0f, 24, 1);
    if (converted == juce::File())
        return 0;

    juce::MemoryBlock bytes;
    converted.loadFileAsData (bytes);
    converted.deleteFile();

    PelMidiTransmissionBase::readIRWav (bytes.getData(), bytes.getSize(), formats, samples.data());
    irwav::readIRWav (bytes.getData(), bytes.getSize(), samples.data());
    return 0;
}
