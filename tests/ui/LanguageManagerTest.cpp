/*
 * Checks the built-in language files and the manager that serves them. Some tests parse the
 * embedded files themselves and hold them against the English one, key by key; others switch the
 * manager's language and read the outcome through juce::translate and the labels of a small panel.
 * The manager and JUCE's current mappings are shared by the whole process, so the fixture clears
 * both around each test. A switch takes setLanguage and then refresh, and it reaches just those
 * labels that were registered with addLabels.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/BuiltInFonts.h"
#include "app/LanguageManager.h"
#include "app/core/CommonText.h"

#include <memory>

namespace
{
// Gives an empty string when no resource has the language's name, so callers that need a file must
// check for that. The bytes are read as UTF-8.
juce::String resourceText (int languageId)
{
    int size = 0;
    const auto name = LanguageManager::getLanguageResourceName (languageId);
    const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

/** Keys and texts of a language file, in file order. */
struct ParsedFile
{
    // The two lists run in parallel: the text at an index belongs to the key at the same index. A
    // malformed line adds to neither.
    juce::StringArray keys, texts;
    bool wellFormed = true;
};

// Splits lines of the form "key"="text" without resolving escapes, so a line break stays a
// backslash and an n. For "ICON_IR"="CAB" the separator is found at 8: the key is characters 1 to
// 7, and the text starts at 8 + 3 = 11 and ends before the closing quote.
ParsedFile parse (const juce::String& text)
{
    ParsedFile parsed;
    auto lines = juce::StringArray::fromLines (text);
    // Just one empty line is dropped here; a further blank line fails the form check below.
    if (lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1); // after the last LF

    for (const auto& line : lines)
    {
        const int separator = line.indexOf ("\"=\"");
        // The search gives -1 when there is no separator, and 0 when the line's first quote
        // already belongs to it, which leaves no room for a key.
        if (! line.startsWithChar ('"') || ! line.endsWithChar ('"') || separator < 1)
        {
            parsed.wellFormed = false;
            continue;
        }
        parsed.keys.add (line.substring (1, separator));
        parsed.texts.add (line.substring (separator + 3, line.length() - 1));
    }
    return parsed;
}

// The number of entries in each language file. It has to change together with the files when a key
// is added or removed.
constexpr int keyCount = 309;

/** A fresh manager and no translation before each test; both ended afterwards. */
class LanguageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Deleting the instance makes the next getInstance build a new manager. With no mappings set,
    // juce::translate returns the key itself.
    static void reset()
    {
        LanguageManager::deleteInstance();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    static LanguageManager& manager() { return *LanguageManager::getInstance(); }

    // The refresh works with the id set just before it, so the order matters.
    static void switchTo (int id)
    {
        manager().setLanguage (id);
        manager().refresh();
    }

};

/** A panel with a few labels, named by their keys as the panels name them. */
struct Panel : juce::Component
{
    // The label without a name has no key to look up, so its text must survive each switch. The
    // bold one gives the font tests a style and a height, 17, to find again.
    Panel()
    {
        for (auto* l : { &rate, &settings, &bold, &unnamed })
            addAndMakeVisible (*l);
        bold.setFont (juce::Font (17.0f, juce::Font::bold));
        unnamed.setText ("as it was", juce::dontSendNotification);
    }

    // The first argument is the component name, which serves as the key; the second is the text
    // shown. Both start out the same, so an untranslated label shows its key.
    juce::Label rate { "DLY_RATE", "DLY_RATE" };
    juce::Label settings { "Settings", "Settings" };
    juce::Label bold { "Recording Level", "Recording Level" };
    juce::Label unnamed;
};
} // namespace

TEST_F (LanguageManagerTest, EveryLanguageFileLoadsWithEveryEnglishKeyInOrder)
{
    const auto english = parse (resourceText (LANGUAGE_ENGLISH));
    ASSERT_TRUE (english.wellFormed);
    // The English file is the measure for the others, so it is checked first and the test stops if
    // it is not sound.
    ASSERT_EQ (english.keys.size(), keyCount);

    for (int id = LANGUAGE_ENGLISH; id <= LANGUAGE_RUSSIAN; ++id)
    {
        SCOPED_TRACE (LanguageManager::getLanguageResourceName (id));
        const auto text = resourceText (id);
        ASSERT_TRUE (text.isNotEmpty());
        EXPECT_TRUE (text.endsWithChar ('\n'));
        EXPECT_FALSE (text.containsChar ('\r'));

        const auto parsed = parse (text);
        EXPECT_TRUE (parsed.wellFormed);
        // The comparison covers the order as well as the keys, which lets the loop below pair
        // texts by index.
        EXPECT_EQ (parsed.keys, english.keys);

        // No fallback is given, so English cannot hide a text that is missing from this file.
        const auto strings = LanguageManager::createTranslation (text, {});
        EXPECT_EQ (strings->getMappings().size(), keyCount) << "every text is non-empty and every key distinct";

        for (int i = 0; i < parsed.texts.size(); ++i)
        {
            // Layouts are made for the English line breaks.
            EXPECT_EQ (parsed.texts[i].indexOf ("\\n") >= 0, english.texts[i].indexOf ("\\n") >= 0) << parsed.keys[i];
            // Splitting at the backslash gives one part more than there are backslashes, so equal
            // sizes mean equally many escapes: a text with one line break gives 2.
            EXPECT_EQ (juce::StringArray::fromTokens (parsed.texts[i], "\\", {}).size(),
                       juce::StringArray::fromTokens (english.texts[i], "\\", {}).size())
                << parsed.keys[i];
        }

        // These two entries read the same in each language file, English included.
        EXPECT_EQ (strings->translate ("chs"), juce::String::fromUTF8 ("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"));
        EXPECT_EQ (strings->translate ("cht"), juce::String::fromUTF8 ("\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87"));
    }
}

TEST_F (LanguageManagerTest, OtherLanguagesAreTranslationsNotCopies)
{
    const auto english = parse (resourceText (LANGUAGE_ENGLISH));

    for (int id = LANGUAGE_CHINESE_SIMPLIFIED; id <= LANGUAGE_RUSSIAN; ++id)
    {
        const auto parsed = parse (resourceText (id));
        int differing = 0;
        for (int i = 0; i < parsed.texts.size(); ++i)
            differing += parsed.texts[i] != english.texts[i] ? 1 : 0;

        // Some words may rightly equal the English ones. In whole numbers 309 * 4 / 5 is 247, so
        // at least 248 texts must differ.
        EXPECT_GT (differing, keyCount * 4 / 5) << LanguageManager::getLanguageResourceName (id);
    }
}

TEST_F (LanguageManagerTest, EnglishTextsFollowThePrefixRuleAndItsExceptions)
{
    switchTo (LANGUAGE_ENGLISH);
    // Some keys just lose their prefix, as DLY_RATE becomes RATE; others have a text of their own,
    // as ICON_IR becomes CAB and not IR. The last two expect real line breaks, not the escapes of
    // the file.
    const std::pair<const char*, const char*> cases[] = {
        { "DLY_RATE", "RATE" },
        { "ICON_AMP", "AMP" },
        { "ICON_IR", "CAB" },
        { "MOD_TREBLE", "TREB" },
        { "MIC CENTER", "CENTER" },
        { "Tuner Chromatic", "Chromatic" },
        { "Tuner", "Tuner" },
        { "Tuner A4", "A4:" },
        { "Settings", "Settings" },
        { "Cpu1", "CPU1" },
        { "EXP & Pedal2", "EXP & Pedal" },
        { "Saved Preset Successfully", "Preset Saved Successfully!" },
        { "Sticky Off", "Normal" },
        { "Parallel Note", "Traditional setup.\nRegular pedal routing. " },
        { "It Will reset all your preset data", "It will reset all your preset data.\nContinue?" },
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ (juce::translate (key), juce::String::fromUTF8 (text)) << key;
}

TEST_F (LanguageManagerTest, SwitchingLanguageChangesATranslatedText)
{
    // English comes last to show that a switch back from a translation works too.
    const std::pair<int, const char*> cases[] = {
        { LANGUAGE_FRENCH, "Param\xc3\xa8tres" },
        { LANGUAGE_GERMAN, "Einstellungen" },
        { LANGUAGE_SPANISH, "Configuraci\xc3\xb3n" },
        { LANGUAGE_CHINESE_SIMPLIFIED, "\xe8\xae\xbe\xe7\xbd\xae" },
        { LANGUAGE_CHINESE_TRADITIONAL, "\xe8\xa8\xad\xe5\xae\x9a" },
        { LANGUAGE_ENGLISH, "Settings" },
    };

    Panel panel;
    // The labels are registered once, before the loop, so each switch has to update labels that
    // already show another language.
    manager().addLabels (&panel);

    for (const auto& [id, text] : cases)
    {
        switchTo (id);
        EXPECT_EQ (manager().getLanguage(), id);
        EXPECT_EQ (juce::translate ("Settings"), juce::String::fromUTF8 (text)) << id;
        EXPECT_EQ (panel.settings.getText(), juce::String::fromUTF8 (text)) << id;
    }
    manager().removeLabels (&panel);
}

TEST_F (LanguageManagerTest, KeysShowThemselvesUntilALanguageIsSet)
{
    Panel panel;
    manager().addLabels (&panel);
    // English is reported as the language before any text is loaded, so the id alone does not tell
    // whether a translation is in place.
    EXPECT_EQ (manager().getLanguage(), LANGUAGE_ENGLISH);
    EXPECT_EQ (panel.rate.getText(), "DLY_RATE");

    switchTo (LANGUAGE_ENGLISH);
    EXPECT_EQ (panel.rate.getText(), "RATE");
    EXPECT_EQ (panel.unnamed.getText(), "as it was");
    manager().removeLabels (&panel);
}

TEST_F (LanguageManagerTest, MissingKeyFallsBackToEnglishThenToTheKey)
{
    const auto english = resourceText (LANGUAGE_ENGLISH);
    const auto partialFrench = juce::String::fromUTF8 ("\"Settings\"=\"Param\xc3\xa8tres\"\n");

    // A lookup tries the partial French first, then the English behind it, and at last returns the
    // key unchanged.
    const auto strings = LanguageManager::createTranslation (partialFrench, english);
    EXPECT_EQ (strings->translate ("Settings"), juce::String::fromUTF8 ("Param\xc3\xa8tres"));
    EXPECT_EQ (strings->translate ("DLY_RATE"), "RATE");
    EXPECT_EQ (strings->translate ("Not A Key"), "Not A Key");
    EXPECT_EQ (strings->translate ("settings"), "settings") << "keys compare with case";

    // The manager loads every non-English language with English behind it.
    switchTo (LANGUAGE_GERMAN);
    EXPECT_EQ (juce::translate ("Not A Key"), "Not A Key");
}

TEST_F (LanguageManagerTest, IdsOutsideTheTableKeepTheTranslationAndUseDefaultFonts)
{
    switchTo (LANGUAGE_FRENCH);

    // 0 and 11 lie directly beside the ids 1 to 10 of the font table; the others are far outside
    // it.
    for (int outside : { 0, 11, -1, 0xFF, 0x7fffffff })
    {
        SCOPED_TRACE (outside);
        manager().setLanguage (outside);
        // The id is kept as given and not clamped, while the French mappings stay in force. That
        // is why the resource lookups below need defaults for such an id.
        EXPECT_EQ (manager().getLanguage(), outside);
        EXPECT_EQ (juce::translate ("Settings"), juce::String::fromUTF8 ("Param\xc3\xa8tres"));
        EXPECT_TRUE (LanguageManager::getLanguageResourceName (outside).isEmpty());
        EXPECT_EQ (LanguageManager::getFontResourceName (outside, false), "Font_SY_Plain_ttf");
        EXPECT_EQ (LanguageManager::getFontResourceName (outside, true), "Font_SY_Bold_ttf");
        EXPECT_EQ (CommonText::getLanguageImageSuffix (outside), "_png");

        Panel panel;
        manager().addLabels (&panel); // refreshes with the odd id
        EXPECT_EQ (panel.settings.getText(), juce::String::fromUTF8 ("Param\xc3\xa8tres"));
        manager().removeLabels (&panel);
    }
}

TEST_F (LanguageManagerTest, FontTableFollowsTheLanguage)
{
    struct Case
    {
        int id;
        const char* plain;
        const char* styled;
    };
    // Language 1 has a font pair of its own, as does 7. Language 9 uses one font for plain and
    // styled text alike, and the rest share the same pair.
    const Case cases[] = {
        { 1, "Plain_ttf", "Bold_ttf" },
        { 2, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 3, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 4, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 5, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 6, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 7, "Font_SY_Plain_Korean_ttf", "Font_SY_Plain_Korean_Bold_ttf" },
        { 8, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
        { 9, "Font_SY_Plain_Thai_ttf", "Font_SY_Plain_Thai_ttf" },
        { 10, "Font_SY_Plain_ttf", "Font_SY_Bold_ttf" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LanguageManager::getFontResourceName (c.id, false), c.plain) << c.id;
        EXPECT_EQ (LanguageManager::getFontResourceName (c.id, true), c.styled) << c.id;
    }
}

TEST_F (LanguageManagerTest, StyledLabelGetsTheBoldFontAtItsOwnHeight)
{
    Panel panel;
    manager().addLabels (&panel);
    switchTo (LANGUAGE_KOREAN);

    // A switch replaces the typeface and must leave the label's height alone.
    EXPECT_FLOAT_EQ (panel.bold.getFont().getHeight(), 17.0f);
    const auto koreanBold = testsupport::builtInFaceName ("Font_SY_Plain_Korean_Bold_ttf");
    // Without a face name there is nothing to compare with, so the check is skipped.
    if (koreanBold.isNotEmpty())
    {
        EXPECT_EQ (panel.bold.getFont().getTypefaceName(), koreanBold);
    }

    const auto koreanPlain = testsupport::builtInFaceName ("Font_SY_Plain_Korean_ttf");
    if (koreanPlain.isNotEmpty())
    {
        EXPECT_EQ (panel.settings.getFont().getTypefaceName(), koreanPlain);
    }

    manager().removeLabels (&panel);
}

TEST_F (LanguageManagerTest, StyledLabelStaysBoldAfterThai)
{
    Panel panel;
    manager().addLabels (&panel);
    // Thai has the same font for plain and styled text. If the style were read back from the
    // label's current font, it could be lost here and English would then come out plain.
    switchTo (LANGUAGE_THAI);
    switchTo (LANGUAGE_ENGLISH);

    const auto englishBold = testsupport::builtInFaceName ("Bold_ttf");
    if (englishBold.isNotEmpty())
    {
        EXPECT_EQ (panel.bold.getFont().getTypefaceName(), englishBold);
    }
    else
    {
        // With no built-in face to compare, the font's bold flag has to do.
        EXPECT_TRUE (panel.bold.getFont().isBold());
    }
    EXPECT_FLOAT_EQ (panel.bold.getFont().getHeight(), 17.0f);
    manager().removeLabels (&panel);
}

TEST_F (LanguageManagerTest, LabelsOfAPanelRegisterOnceAndLeaveOnRemoval)
{
    Panel panel;
    manager().addLabels (&panel);
    // If the second call registered the labels again, the single removal would leave one entry
    // behind, and German would show up below.
    manager().addLabels (&panel);
    manager().removeLabels (&panel); // one removal takes each label out entirely

    switchTo (LANGUAGE_GERMAN);
    EXPECT_EQ (panel.settings.getText(), "Settings");
    EXPECT_EQ (panel.rate.getText(), "DLY_RATE");
}

TEST_F (LanguageManagerTest, OnlyDirectChildLabelsAreRegistered)
{
    Panel panel;
    // The group is the panel's direct child, which makes the label inside it a grandchild that
    // addLabels passes over.
    juce::Component group;
    juce::Label nested ("Language", "Language");
    group.addAndMakeVisible (nested);
    panel.addAndMakeVisible (group);

    manager().addLabels (&panel);
    switchTo (LANGUAGE_ITALIAN);
    EXPECT_EQ (nested.getText(), "Language");
    EXPECT_EQ (panel.settings.getText(), "Impostazioni");
    manager().removeLabels (&panel);
}

TEST_F (LanguageManagerTest, ALabelDeletedWithoutRemovalIsSkipped)
{
    // Held by pointer so that the panel and its labels can be destroyed while the manager still
    // has them registered.
    auto panel = std::make_unique<Panel>();
    manager().addLabels (panel.get());
    panel.reset();
    switchTo (LANGUAGE_RUSSIAN); // must not touch the deleted labels
    SUCCEED();
}

TEST_F (LanguageManagerTest, LineBreakEscapesBecomeLineBreaks)
{
    switchTo (LANGUAGE_FRENCH);
    // The file holds a backslash and an n. The translation must contain a real line break, and no
    // escape may be left beside it.
    EXPECT_TRUE (juce::translate ("Serial Note").containsChar ('\n'));
    EXPECT_FALSE (juce::translate ("Serial Note").contains ("\\n"));
}
