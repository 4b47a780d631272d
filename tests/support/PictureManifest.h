#pragma once

// The picture manifests (src/resources/manifest/*.txt): how each built-in picture is drawn.

#include <juce_core/juce_core.h>

#include <map>

namespace testsupport
{
/** Drawing options of every manifest picture: resource name -> key -> value. The style (the
    word after the size) goes under "style", the caption under "caption". */
inline std::map<juce::String, juce::StringPairArray> manifestOptions()
{
    std::map<juce::String, juce::StringPairArray> result;
    const auto folder = juce::File (MAROVISTA_TESTDATA_DIR)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("src/resources/manifest");
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.txt"))
    {
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            if (line.startsWith ("#") || line.trim().isEmpty())
                continue;
            const auto words = juce::StringArray::fromTokens (line, " ", "\"");
            juce::StringPairArray options;
            if (words.size() > 3 && ! words[3].contains ("="))
                options.set ("style", words[3]);
            for (const auto& word : words)
                if (word.contains ("="))
                    options.set (word.upToFirstOccurrenceOf ("=", false, false),
                        word.fromFirstOccurrenceOf ("=", false, false).unquoted());
            result[line.upToFirstOccurrenceOf (" ", false, false).replaceCharacter ('.', '_')] = options;
        }
    }
    return result;
}
} // namespace testsupport
