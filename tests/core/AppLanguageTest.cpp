/*
 * Checks how the system locale becomes a display language, first each conversion alone and then
 * the whole path. A locale value such as zh_CN.UTF-8 is reduced to the code zh-CN, and the code
 * selects a LANGUAGE_ constant, with English as the fallback. The last test sets real environment
 * variables, which the whole process shares, so ScopedLocale restores them at the end of each
 * block.
 */
#include <gtest/gtest.h>

#include "app/core/DisplayLanguage.h"
#include "app/core/SharedTypes.h"

#include <cstdlib>

namespace
{
struct LanguageCase
{
    const char* code;
    int expected;
};

/** Sets locale variables for one test and puts the old values back. */
class ScopedLocale
{
public:
    // For each argument nullptr removes the variable, while "" leaves it set but empty; the tests
    // below use both.
    ScopedLocale (const char* lcAll, const char* lcMessages, const char* lang)
    {
        // All three are saved before the first is changed. The text is copied because a later
        // setenv may invalidate the pointer from getenv.
        for (const char* name : names)
        {
            const char* v = std::getenv (name);
            saved.add (v != nullptr ? juce::String (v) : juce::String());
            // An unset variable and an empty one both save as an empty string, so this flag tells
            // them apart when restoring.
            wasSet.add (v != nullptr);
        }
        set ("LC_ALL", lcAll);
        set ("LC_MESSAGES", lcMessages);
        set ("LANG", lang);
    }

    ~ScopedLocale()
    {
        for (int i = 0; i < 3; ++i)
            set (names[i], wasSet[i] ? saved[i].toRawUTF8() : nullptr);
    }

private:
    static void set (const char* name, const char* value)
    {
        // The 1 makes setenv replace a value that already exists.
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    // The position in this array is also the index into saved and wasSet, so the three must stay
    // in step.
    static constexpr const char* names[3] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    juce::StringArray saved;
    juce::Array<bool> wasSet;
};
} // namespace

TEST (AppLanguage, OnlyTheExactChineseRegionCodesChooseChinese)
{
    // The match covers case and the whole code: zh-cn, ZH-CN, a bare zh and zh-Hans all fall back
    // to English, as does an empty code.
    const LanguageCase cases[] = {
        { "zh-TW", LANGUAGE_CHINESE_TRADITIONAL }, { "zh-HK", LANGUAGE_CHINESE_TRADITIONAL },
        { "zh-MO", LANGUAGE_CHINESE_TRADITIONAL }, { "zh-SG", LANGUAGE_CHINESE_SIMPLIFIED },
        { "zh-CN", LANGUAGE_CHINESE_SIMPLIFIED },  { "zh", LANGUAGE_ENGLISH },
        { "zh-cn", LANGUAGE_ENGLISH },             { "ZH-CN", LANGUAGE_ENGLISH },
        { "zh-Hans", LANGUAGE_ENGLISH },           { "de-DE", LANGUAGE_ENGLISH },
        { "ko-KR", LANGUAGE_ENGLISH },             { "", LANGUAGE_ENGLISH },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DisplayLanguage::chooseLanguage (c.code), c.expected) << c.code;
}

TEST (AppLanguage, LocaleValuesReadAsDisplayLanguageCodes)
{
    // The encoding and any @ modifier are dropped and the underscore becomes a hyphen, so
    // zh_HK.UTF-8@stroke gives zh-HK. C and POSIX name no language and give an empty code, with or
    // without an encoding after C.
    const std::pair<const char*, const char*> cases[] = {
        { "zh_CN.UTF-8", "zh-CN" }, { "zh_TW.Big5", "zh-TW" }, { "zh_HK.UTF-8@stroke", "zh-HK" },
        { "zh_SG", "zh-SG" },       { "zh_MO.UTF-8", "zh-MO" }, { "de_DE.UTF-8", "de-DE" },
        { "zh", "zh" },             { "C", "" },                { "C.UTF-8", "" },
        { "POSIX", "" },            { "", "" },
    };

    for (const auto& [locale, code] : cases)
        EXPECT_EQ (DisplayLanguage::codeFromLocale (locale), juce::String (code)) << locale;
}

TEST (AppLanguage, LocaleVariablesAreReadInPosixPrecedence)
{
    {
        // All three are set to different regions, so the result shows that LC_ALL wins.
        ScopedLocale l ("zh_TW.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8");
        EXPECT_EQ (DisplayLanguage::readSystemCode(), "zh-TW");
    }
    {
        // An empty LC_ALL counts as not set, and LC_MESSAGES comes before LANG.
        ScopedLocale l ("", "zh_SG.UTF-8", "en_US.UTF-8");
        EXPECT_EQ (DisplayLanguage::readSystemCode(), "zh-SG");
    }
    {
        ScopedLocale l (nullptr, nullptr, "zh_CN.UTF-8");
        EXPECT_EQ (DisplayLanguage::chooseLanguage (DisplayLanguage::readSystemCode()), LANGUAGE_CHINESE_SIMPLIFIED);
    }
    {
        // With no variable set at all the path still ends in English.
        ScopedLocale l (nullptr, nullptr, nullptr);
        EXPECT_EQ (DisplayLanguage::chooseLanguage (DisplayLanguage::readSystemCode()), LANGUAGE_ENGLISH);
    }
}
