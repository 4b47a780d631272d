/*
 * Works out the start-up interface language in two steps: readSystemCode passes the first
 * non-empty locale variable through codeFromLocale, and chooseLanguage matches the resulting code
 * exactly, so an empty code ends in English.
 */
#include "app/core/DisplayLanguage.h"

#include "app/core/SharedTypes.h"

#include <cstdlib>

namespace DisplayLanguage
{
juce::String codeFromLocale (const juce::String& localeValue)
{
    // language[_territory][.codeset][@modifier]
    auto code = localeValue.trim().upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);

    if (code == "C" || code == "POSIX")
        return {};

    return code.replaceCharacter ('_', '-');
}

juce::String readSystemCode()
{
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        // The search ends at the first non-empty value even when it names no language: LC_ALL=C
        // with LANG=zh_CN gives "", not "zh-CN".
        if (const char* value = std::getenv (variable))
            if (*value != 0)
                return codeFromLocale (juce::String::fromUTF8 (value));
    }

    return {};
}

int chooseLanguage (const juce::String& code)
{
    if (code == "zh-HK" || code == "zh-TW" || code == "zh-MO")
        return LANGUAGE_CHINESE_TRADITIONAL;

    if (code == "zh-SG" || code == "zh-CN")
        return LANGUAGE_CHINESE_SIMPLIFIED;

    return LANGUAGE_ENGLISH;
}
} // namespace DisplayLanguage
