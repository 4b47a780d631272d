#pragma once

#include <juce_graphics/juce_graphics.h>

#include "BinaryData.h"

namespace testsupport
{
/** The family name of a font built into the program (empty when there is no such resource). */
inline juce::String builtInFaceName (const juce::String& resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    return face != nullptr ? face->getName() : juce::String();
}
} // namespace testsupport
