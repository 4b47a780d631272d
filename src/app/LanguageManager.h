#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/core/SharedTypes.h"
#include "app/core/Singleton.h"

#include <map>
#include <memory>
#include <vector>

/** The interface language: loads the language file of the current LanguageId as the
    framework's translation (juce::translate) and re-translates the registered labels,
    choosing a font that can draw the language.

    A label's key is its component name. Panels register their labels with addLabels() at
    the end of their constructors and take them out with removeLabels() in their destructors.

    Everything here runs on the message thread.
*/
class PelImageLanguage;
class PelToggleLanguage;
class PelButtonLanguage;

class LanguageManager : public Singleton<LanguageManager>
{
public:
    /** English as the current id, but no language file loaded: until setLanguage() runs,
        every key translates to itself. */
    LanguageManager();
    virtual ~LanguageManager();

    /** Stores id as the current language. For ids 1 to 10 it also makes that language's file
        the framework's translation, with English behind it for keys the file lacks; any other
        id (a settings byte of 0xFF, say) keeps the previous translation. Does not refresh:
        callers call refresh() next. */
    void setLanguage (int id);

    /** The current LanguageId, as last given to setLanguage(). */
    int getLanguage() const noexcept { return languageId; }

    /** Reloads the pictures of every registered language-following picture, toggle and
        button (in that order) with the current language's ending, then re-translates every
        registered label whose name is not empty: its text becomes the translation of its
        name, its font the language's font (bold when the label was styled) at the label's
        own height. An empty translation leaves the label alone. */
    void refresh();

    /** Registries of the language-following widgets, which join in their constructors and
        leave in their destructors. Add does not check for duplicates; remove takes out the
        first occurrence and ignores an absent widget. */
    void addImageLanguage (PelImageLanguage* image);
    void removeImageLanguage (PelImageLanguage* image);
    void addToggleLanguage (PelToggleLanguage* toggle);
    void removeToggleLanguage (PelToggleLanguage* toggle);
    void addButtonLanguage (PelButtonLanguage* button);
    void removeButtonLanguage (PelButtonLanguage* button);

    /** The picture ending of a language followed by "_png": "_png" for English, Thai and
        ids outside 1 to 10, "_CN_png", "_FT_png", "_French_png", ... for the others. */
    static juce::String getImageSuffix (int languageId);

    /** Registers every direct child of parent that is a juce::Label with a non-empty name
        (each once), then refreshes. */
    void addLabels (juce::Component* parent);

    /** Takes every direct child label of parent out of the registry; no refresh. */
    void removeLabels (juce::Component* parent);

    /** Name of the built-in font for a label in a language: the bold one for a styled label
        (bold, italic or underlined). Ids outside 1 to 10 get the fonts of ids 2 to 6. */
    static juce::String getFontResourceName (int languageId, bool styled);

    /** The font that draws a language at a height (the bold one when styled), for texts that
        are composed rather than registered: a translation with a count filled in. */
    static juce::Font getLanguageFont (int languageId, bool styled, float height);

    /** Name of the built-in language file of a language ("language_en_txt", ...); empty for
        ids outside 1 to 10. */
    static juce::String getLanguageResourceName (int languageId);

    /** A translation from the text of a language file, keys compared with case; when
        fallbackText is not empty, keys missing from text are looked up there. */
    static std::unique_ptr<juce::LocalisedStrings> createTranslation (const juce::String& text,
                                                                     const juce::String& fallbackText);

private:
    struct RegisteredLabel
    {
        juce::Component::SafePointer<juce::Label> label;
        bool styled; // styled when registered: a plain-only font (Thai) must not lose it
    };

    juce::Font& fontFor (int language, bool styled);
    bool isRegistered (const juce::Label* label) const;

    std::vector<RegisteredLabel> labels;
    juce::Array<PelImageLanguage*> images;
    juce::Array<PelToggleLanguage*> toggles;
    juce::Array<PelButtonLanguage*> buttons;
    std::map<juce::String, juce::Font> fonts; // this file's own copies, by resource name
    int languageId = LANGUAGE_ENGLISH;

    JUCE_DECLARE_NON_COPYABLE (LanguageManager)
};
