#pragma once

#include <juce_core/juce_core.h>

/** The interface language the program starts in, from the operating system's display
    language.

    The display language is a code such as "zh-CN" (language, hyphen, region). On Linux it
    comes from the locale variables (LC_ALL, then LC_MESSAGES, then LANG, the first that is
    set and not empty): "zh_TW.UTF-8" reads as "zh-TW". Only Chinese is chosen at start;
    every other language starts in English (the language saved on the device takes over
    when it connects).

    Pure functions, any thread.
*/
namespace DisplayLanguage
{
/** The display-language code of a locale value: "zh_CN.UTF-8@pinyin" gives "zh-CN", "de"
    gives "de", "C" and "POSIX" give "". Letter case is kept. */
juce::String codeFromLocale (const juce::String& localeValue);

/** The display-language code of this process, from its locale variables; "" when none is set. */
juce::String readSystemCode();

/** The LanguageId to start in: 3 (traditional Chinese) for exactly "zh-HK", "zh-TW" or
    "zh-MO", 2 (simplified Chinese) for exactly "zh-SG" or "zh-CN", 1 (English) for
    anything else. Case-sensitive. */
int chooseLanguage (const juce::String& displayLanguageCode);
} // namespace DisplayLanguage
