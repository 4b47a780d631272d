// Impulse-response import: the converter (WAV, AIFF, FLAC, Ogg Vorbis) bounded as the import
// sets it, then both families' readers of the converted response.

#include "FuzzSupport.h"

#include "protocol/IRWavFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/WavConverter.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto input = fuzz::scratchFile (data + 1, size - 1, extensions[data[0] % 4]);

    std::vector<float> samples (2048);
    irwav::readIRWav (data + 1, size - 1, samples.data());

    WavConverter converter;
    converter.setMaxOutputSamples ((juce::int64) samples.size());
    const auto converted = converter.convertToTemporaryFile (input.getFullPathName(), 48000.0f, 24, 1);
    if (converted == juce::File())
        return 0;

    juce::MemoryBlock bytes;
    converted.loadFileAsData (bytes);
    converted.deleteFile();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    PelMidiTransmissionBase::readIRWav (bytes.getData(), bytes.getSize(), formats, samples.data());
    irwav::readIRWav (bytes.getData(), bytes.getSize(), samples.data());
    return 0;
}
