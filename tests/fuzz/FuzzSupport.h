#pragma once

// Shared by the fuzz targets: each one is a libFuzzer entry point over one reader family.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace fuzz
{
/** Writes the input to one scratch file of this process with the given extension, for the
    readers that take files. */
inline juce::File scratchFile (const uint8_t* data, size_t size, const juce::String& extension)
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("marovista-fuzz-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    const auto file = folder.getChildFile ("input" + extension);
    file.replaceWithData (data, size);
    return file;
}
} // namespace fuzz
