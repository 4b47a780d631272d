#pragma once

// The impulse-response import's steps, as the audio fuzz targets run them.

#include "protocol/IRWavFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/WavConverter.h"

#include <vector>

namespace fuzz
{
/** Both readers of a converted response, fed the bytes given. */
inline void readAsACopy (const void* data, size_t size)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::vector<float> samples (2048);
    PelMidiTransmissionBase::readIRWav (data, size, formats, samples.data());
    irwav::readIRWav (data, size, samples.data());
}

/** The whole import of a file: the converter, bounded as the import sets it, then both readers
    of what it wrote. */
inline void importWhole (const juce::File& input)
{
    WavConverter converter;
    converter.setMaxOutputSamples (2048);
    const auto converted = converter.convertToTemporaryFile (input.getFullPathName(), 48000.0f, 24, 1);
    if (converted == juce::File())
        return;

    juce::MemoryBlock bytes;
    converted.loadFileAsData (bytes);
    converted.deleteFile();
    readAsACopy (bytes.getData(), bytes.getSize());
}
} // namespace fuzz
