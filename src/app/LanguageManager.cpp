/*
 * Keeps the interface in one language by pairing a translation table with fonts for it.
 * setLanguage() stores the id and installs the table built from embedded text files; refresh()
 * then pushes the change into the registered widgets. addLabels() ends with the same refresh, so a
 * new panel is translated as it registers. The widget lists hold plain pointers while the label
 * list holds SafePointers, which is why refresh() weeds out deleted entries in two different ways.
 */
#include "app/LanguageManager.h"

#include "widgets/PelButtons.h"
#include "widgets/PelImage.h"
#include "widgets/PelToggle.h"

#include "BinaryData.h"
#include "app/UiConstants.h"

#include <algorithm>
#include <iterator>

namespace
{
/** The shared font that draws a language: the bold one for a styled label. */
const SharedFont& languageFont (int id, bool styled)
{
    switch (id)
    {
        case LANGUAGE_ENGLISH: return styled ? fontBold : fontPlain;
        case LANGUAGE_KOREAN: return styled ? fontSYPlainKoreanBold : fontSYPlainKorean;
        case LANGUAGE_THAI: return fontSYPlainThai; // no bold Thai face
        default: return styled ? fontSYBold : fontSYPlain;
    }
}

juce::String resourceText (const juce::String& resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    // A missing or empty resource gives an empty string, which setLanguage() takes as nothing to
    // install.
    if (data == nullptr || size <= 0)
        return {};

    return juce::String::fromUTF8 (data, size);
}

bool hasStyle (const juce::Font& font)
{
    return font.getStyleFlags() != juce::Font::plain;
}
} // namespace

LanguageManager::LanguageManager() = default;

LanguageManager::~LanguageManager() = default;

juce::String LanguageManager::getLanguageResourceName (int id)
{
    static const char* const names[] = { "language_en_txt",      "language_cn_txt",     "language_ft_txt",
                                         "language_french_txt",  "language_german_txt", "language_italian_txt",
                                         "language_korean_txt",  "language_spanish_txt", "language_thai_txt",
                                         "language_russian_txt" };
    // Ids run from 1, so the last id, 10, must equal the number of entries; id 2 reads names[1],
    // "language_cn_txt".
    static_assert (std::size (names) == LANGUAGE_RUSSIAN, "one file per language");

    if (! isValidLanguageId (id))
        return {};

    return names[id - LANGUAGE_ENGLISH];
}

juce::String LanguageManager::getFontResourceName (int id, bool styled)
{
    return languageFont (id, styled).getTypeface().getResourceName();
}

std::unique_ptr<juce::LocalisedStrings> LanguageManager::createTranslation (const juce::String& text,
                                                                           const juce::String& fallbackText)
{
    constexpr bool ignoreCase = false;
    auto strings = std::make_unique<juce::LocalisedStrings> (text, ignoreCase);

    // setFallback() takes ownership of the raw pointer. A key found in neither table comes back
    // from juce::translate unchanged.
    if (fallbackText.isNotEmpty())
        strings->setFallback (new juce::LocalisedStrings (fallbackText, ignoreCase));

    return strings;
}

void LanguageManager::setLanguage (int id)
{
    JUCE_ASSERT_MESSAGE_THREAD

    languageId = id;

    // An id from outside (the settings file's byte) never indexes a table here.
    if (! isValidLanguageId (id))
        return;

    // The id is already stored here, so a language whose file is missing still selects the label
    // fonts while the earlier translation stays.
    const auto text = resourceText (getLanguageResourceName (id));
    if (text.isEmpty())
        return;

    const auto fallback = id == LANGUAGE_ENGLISH ? juce::String() : resourceText (getLanguageResourceName (LANGUAGE_ENGLISH));
    // setCurrentMappings() takes ownership and deletes the table it replaces, hence release().
    juce::LocalisedStrings::setCurrentMappings (createTranslation (text, fallback).release());
}

juce::Font LanguageManager::getLanguageFont (int languageId, bool styled, float height)
{
    return languageFont (languageId, styled).withHeight (height);
}

// Finds or creates this object's own copy of a shared font, so refresh() can change the height
// without touching the shared one. Thai has a single entry for plain and styled, as both use the
// same typeface resource.
juce::Font& LanguageManager::fontFor (int language, bool styled)
{
    const auto& shared = languageFont (language, styled);
    auto found = fonts.find (shared.getTypeface().getResourceName());

    if (found == fonts.end())
        found = fonts.emplace (shared.getTypeface().getResourceName(), shared.get()).first;

    return found->second;
}

juce::String LanguageManager::getImageSuffix (int id)
{
    static const char* const endings[] = { "", "_CN", "_FT", "_French", "_German", "_Italian",
                                           "_Korean", "_Spanish", "", "_Russian" };
    static_assert (std::size (endings) == LANGUAGE_RUSSIAN, "one ending per language");

    const juce::String ending = isValidLanguageId (id) ? endings[id - LANGUAGE_ENGLISH] : "";
    return ending + "_png";
}

void LanguageManager::addImageLanguage (PelImageLanguage* image) { images.add (image); }
void LanguageManager::removeImageLanguage (PelImageLanguage* image) { images.removeFirstMatchingValue (image); }
void LanguageManager::addToggleLanguage (PelToggleLanguage* toggle) { toggles.add (toggle); }
void LanguageManager::removeToggleLanguage (PelToggleLanguage* toggle) { toggles.removeFirstMatchingValue (toggle); }
void LanguageManager::addButtonLanguage (PelButtonLanguage* button) { buttons.add (button); }
void LanguageManager::removeButtonLanguage (PelButtonLanguage* button) { buttons.removeFirstMatchingValue (button); }

// A widget deleted by an earlier update has left the live list in its destructor, so contains()
// filters out its stale pointer in the copy. A widget added during a loop is not in that copy and
// is not visited by it.
void LanguageManager::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Copies: an update may create or delete other language-following widgets.
    for (auto* image : juce::Array<PelImageLanguage*> (images))
        if (images.contains (image))
            image->updateLanguage();
    for (auto* toggle : juce::Array<PelToggleLanguage*> (toggles))
        if (toggles.contains (toggle))
            toggle->updateLanguage();
    for (auto* button : juce::Array<PelButtonLanguage*> (buttons))
        if (buttons.contains (button))
            button->updateLanguage();

    // Labels deleted without removeLabels() leave a null SafePointer; these entries must go before
    // the loop below, which dereferences each one.
    labels.erase (std::remove_if (labels.begin(), labels.end(), [] (const RegisteredLabel& r) { return r.label == nullptr; }),
                  labels.end());

    for (auto& entry : labels)
    {
        auto* label = entry.label.getComponent();
        const auto key = label->getName();
        if (key.isEmpty())
            continue;

        const auto translated = juce::translate (key);
        if (translated.isEmpty())
            continue;

        const auto current = label->getFont();
        // The flag can turn on later but never off: a label registered plain and made bold since
        // counts as styled from the next refresh.
        entry.styled = entry.styled || hasStyle (current);

        auto& font = fontFor (languageId, entry.styled);
        // Labels share this font object, but setFont() stores a copy. With heights 14 and 20, the
        // first label keeps 14 when the object is set to 20 for the second.
        font.setHeight (current.getHeight());
        label->setFont (font);
        label->setText (translated, juce::dontSendNotification);
    }
}

// Entries of deleted labels compare as null, so a new label at a reused address is not mistaken
// for an old one.
bool LanguageManager::isRegistered (const juce::Label* label) const
{
    return std::any_of (labels.begin(), labels.end(),
                        [label] (const RegisteredLabel& r) { return r.label.getComponent() == label; });
}

void LanguageManager::addLabels (juce::Component* parent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (parent == nullptr)
        return;

    for (auto* child : parent->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getName().isNotEmpty() && ! isRegistered (label))
                labels.push_back ({ label, hasStyle (label->getFont()) });

    refresh();
}

void LanguageManager::removeLabels (juce::Component* parent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (parent == nullptr)
        return;

    // Finds only labels that are direct children now, so a panel must call this before it deletes
    // or moves them.
    for (auto* child : parent->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labels.erase (std::remove_if (labels.begin(), labels.end(),
                                          [label] (const RegisteredLabel& r) { return r.label.getComponent() == label; }),
                          labels.end());
}
