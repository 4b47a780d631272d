#pragma once

// An interface language for the length of a test scope.

#include "app/LanguageManager.h"

namespace testsupport
{
/** Sets a language as the settings page does, and sets English back at the end. */
struct LanguageForTest
{
    explicit LanguageForTest (int language) { set (language); }
    ~LanguageForTest() { set (LANGUAGE_ENGLISH); }

    static void set (int language)
    {
        LanguageManager::getInstance()->setLanguage (language);
        LanguageManager::getInstance()->refresh();
    }
};
} // namespace testsupport
