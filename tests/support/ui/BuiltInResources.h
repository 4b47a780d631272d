#pragma once

#include <gtest/gtest.h>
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

/** The display configuration of every model built into the program. */
inline constexpr const char* displayConfigResources[] = { "KR58_DisplayConfig_json",     "KR58MK2_DisplayConfig_json",
                                                          "KR212_DisplayConfig_json",    "KR916_DisplayConfig_json",
                                                          "KR580MK2_DisplayConfig_json", "KR580_DisplayConfig_json" };

/** Calls visit (resource, editorName, entry) for every editor entry of every built-in display
    configuration; a configuration that is missing or not an object fails the test. */
template <typename Visit>
void forEachEditorEntry (Visit&& visit)
{
    for (const auto* resource : displayConfigResources)
    {
        const auto config = builtInJson (resource);
        if (! config.isObject())
        {
            ADD_FAILURE() << resource << " is not a built-in JSON object";
            continue;
        }
        for (const auto& property : config.getDynamicObject()->getProperties())
            visit (juce::String (resource), property.name.toString(), property.value);
    }
}
} // namespace testsupport
