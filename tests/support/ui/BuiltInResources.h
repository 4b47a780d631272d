#pragma once

#include <juce_graphics/juce_graphics.h>

#include "BinaryData.h"

namespace testsupport
{
/** A picture built into the program, decoded (invalid when there is no such resource). */
inline juce::Image builtInPicture (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** A JSON file built into the program, parsed (void when there is no such resource). */
inline juce::var builtInJson (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}
} // namespace testsupport
