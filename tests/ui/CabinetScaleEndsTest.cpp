// The fixed scale ends of the cabinet pages ("-12dB" .. "20kHz", the TVB-550's "-20dB" ..
// "20dB") against the captions beside them: in another language the captions are translated
// into the language's typeface, the scale ends keep their text and the Latin face at 18.

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "support/ui/BuiltInFonts.h"
#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "support/Waits.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/LanguageForTest.h"
#include "support/ui/XErrors.h"
#include "ui/CabinetTestSupport.h"

namespace
{

// Opens cabinet pages under a language other than English and reads their labels by member name,
// holding captions and scale ends to opposite rules. One lookup serves both kinds of label, and a
// member that is missing or is no label comes back as nullptr, which the expect helpers report.
// The parameterised test reaches its pages through the chain editor, once per language and page
// type, while the other builds the pop-up directly. In both, the language object exists before the
// page is opened, and queued work has run before a label is read.
juce::Label* scaleEndLabel (CabinetVeil& page, const char* member)
{
    return dynamic_cast<juce::Label*> (page.getChildByMember (member));
}

/** A scale end: no language key, its own text, Plain_ttf at 18. */
void expectScaleEnd (CabinetVeil& page, const char* member, const char* text)
{
    SCOPED_TRACE (member);
    auto* label = scaleEndLabel (page, member);
    // A fatal assertion leaves only this helper, so the caller still goes on to the next label.
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), "");
    EXPECT_EQ (label->getText(), text);
    EXPECT_EQ (label->getFont().getTypefaceName(), testsupport::builtInFaceName ("Plain_ttf"));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 18.0f);
}

/** A caption: its key as name, translated, in the language's bold typeface. */
void expectTranslatedCaption (CabinetVeil& page, const char* member, const char* key, int language)
{
    SCOPED_TRACE (member);
    auto* label = scaleEndLabel (page, member);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), key);
    EXPECT_EQ (label->getText(), juce::translate (key));
    // juce::translate hands back the key itself when it finds no entry, so the comparison above
    // would pass without a translation; this line rules that out.
    EXPECT_NE (label->getText(), key) << "no translation";
    EXPECT_EQ (label->getFont().getTypefaceName(), testsupport::builtInFaceName (LanguageManager::getFontResourceName (language, true)));
}

class CabinetScaleEnds : public testing::TestWithParam<cabinettest::ModelCase>
{
};
} // namespace

// caseName supplies the suffix, so a failure shows its model, as in Models/CabinetScaleEnds with
// /KR58 at the end.
INSTANTIATE_TEST_SUITE_P (Models, CabinetScaleEnds, testing::ValuesIn (cabinettest::allModels), cabinettest::caseName);

TEST_P (CabinetScaleEnds, BuiltInAndUserPagesTranslateTheirCaptionsButNotTheirScaleEnds)
{
    editortest::EditorHarness h (GetParam().device(), 7, GetParam().firstGeneration);
    ASSERT_TRUE (h.connected);
    ASSERT_TRUE (cabinettest::sentAndAnswered (h));
    auto* editor = editortest::makeRegisteredEditor (h, GetParam().deviceType);
    ASSERT_NE (editor, nullptr);

    const struct
    {
        int irType;
        int captionWidth;
    } pages[] = { { cabinettest::builtInCabinetType, 130 }, { GetParam().model().device().ownIRType, 144 } };

    for (int language : { LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_RUSSIAN })
    {
        // Made before the pages open and destroyed at the end of the pass, before the next
        // language's object is made.
        testsupport::LanguageForTest inLanguage (language);
        for (const auto& p : pages)
        {
            SCOPED_TRACE (p.irType);
            auto* page = dynamic_cast<CabinetOverlay*> (cabinettest::openCabinetPageThroughEditor (h, *editor, p.irType));
            ASSERT_NE (page, nullptr);

            const char* const captions[][2] = { { "levelLabel", "Level" }, { "lowCutLabel", "Low Cut" }, { "highCutLabel", "High Cut" } };
            for (const auto& [member, key] : captions)
            {
                expectTranslatedCaption (*page, member, key, language);
                // The width depends on the page type, not on the language: 130 on the built-in
                // page and 144 on the user page, however long the translation is.
                EXPECT_EQ (scaleEndLabel (*page, member)->getWidth(), p.captionWidth) << member;
            }
            const char* const ends[][2] = { { "levelMinLabel", "-12dB" }, { "levelMaxLabel", "12dB" },
                                            { "lowCutMinLabel", "20Hz" }, { "lowCutMaxLabel", "1kHz" },
                                            { "highCutMinLabel", "5kHz" }, { "highCutMaxLabel", "20kHz" } };
            for (const auto& [member, text] : ends)
                expectScaleEnd (*page, member, text);
            // The editor owns the page, so it is hidden rather than deleted before the picture is
            // clicked for the next type.
            page->setVisible (false);
        }
    }
}

TEST (CabinetScaleEndsTvb550, PopupTranslatesItsCaptionsButNotItsScaleEnds)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.startAndSettle());
    {
        testsupport::LanguageForTest inLanguage (LANGUAGE_KOREAN);
        PelCabinetPopupMenu popup;
        popup.setVisible (true);
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());

        expectTranslatedCaption (popup, "levelLabel", "Level", LANGUAGE_KOREAN);
        // std::pair is spelled out because a range-for cannot deduce an element type from nested
        // braces.
        for (const auto& [member, text] : { std::pair { "levelMinLabel", "-20dB" }, std::pair { "levelMidLabel", "0dB" },
                                            std::pair { "levelMaxLabel", "20dB" } })
            expectScaleEnd (popup, member, text);
    }
    // The pop-up and the language object are gone by now; what is still queued runs while
    // CommonCode exists.
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
    CommonCode::deleteInstance();
}
