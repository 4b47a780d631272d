// Pictures of the drum loop and MIDI assignment pages of every model with device data, for a
// look by eye. The pictures go to build/snapshots/ (drumloop-*.png, midi-*.png).

#include <gtest/gtest.h>

#include "DrumLoopMidiSupport.h"
#include "panels/drumloop/PelDrumLoopPanelKR212.h"
#include "panels/drumloop/PelDrumLoopPanelKR58.h"
#include "panels/drumloop/PelDrumLoopPanelKR580MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR58MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR916.h"
#include "panels/midi/PelMidiSettingPanelKR58.h"
#include "support/ui/SnapshotSheet.h"

namespace
{
/** The page over a plain backdrop standing in for the main window. */
juce::Image snapshot (juce::Component& page)
{
    // An RGB image has no transparency, so the backdrop is filled first and shows through wherever
    // the page leaves pixels undrawn.
    juce::Image image (juce::Image::RGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff2b3440));
    g.drawImageAt (page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f), 0, 0);
    return image;
}

// Writes a PNG under the snapshot folder, replacing an older one. The assertion inside records a
// failure but returns from this helper alone, so the calling test carries on with its next
// picture.
void writePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (MAROVISTA_SNAPSHOT_DIR).getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end. Without the deletion, the new picture
    // would be appended to the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Holds functions rather than finished objects, so that the device and the page are created inside
// the loop, one model at a time and the device first.
struct Case
{
    const char* name;
    sim::KrModelCase (*kr)();
    std::unique_ptr<juce::Component> (*drum)();
};

// Gives all page types one plain signature, so that they fit the drum pointer of Case. Page needs
// a default constructor.
template <typename Page>
std::unique_ptr<juce::Component> make()
{
    return std::make_unique<Page>();
}

// Opens the page through the call that suits the connected model, then looks up what is shown. The
// result can be null, which the callers assert against, and it must not be used after
// closeOverlay.
MidiAssignPage* openMidiPage()
{
    const int type = ModelerConfig::getInstance()->getDeviceType();
    if (type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2)
        CommonCode::getInstance()->showMidiSettingPanelKR58();
    else
        CommonCode::getInstance()->showMidiSettingPanel();
    return dlmtest::shownMidiPage();
}
} // namespace

TEST (DrumLoopMidiSheets, EveryModelsPagesWithDeviceData)
{
    const Case cases[] = { { "KR58", sim::krKr58, make<PelDrumLoopPanelKR58> },
                           { "KR58MK2", sim::krKr58Mk2, make<PelDrumLoopPanelKR58MK2> },
                           { "KR212", sim::krKr212, make<PelDrumLoopPanelKR212> },
                           { "KR580MK2", sim::krKr580Mk2, make<PelDrumLoopPanelKR580MK2> },
                           { "KR916", sim::krKr916, make<PelDrumLoopPanelKR916> } };

    for (const auto& c : cases)
    {
        dlmtest::DeviceBlocks blocks;
        blocks.drum = { 1, 10, 70, 35, 50, 65, 0, 96 };  // running, pattern 10, 96 BPM
        blocks.looper = { 60, 18, 1, 1 };               // playing with redo, auto record, stereo
        blocks.tableShift = 2;
        // The blocks are filled in before this line because the device takes them as it is
        // constructed. The pages below are opened after it has connected.
        dlmtest::Device device (c.kr(), blocks);
        ASSERT_TRUE (device.connected) << c.name;

        auto drum = c.drum();
        writePicture (snapshot (*drum), juce::String ("drumloop-") + c.name + ".png");
        // The drum page is destroyed before the MIDI page opens, and while its device still
        // exists.
        drum.reset();

        auto* page = openMidiPage();
        ASSERT_NE (page, nullptr) << c.name;
        // Scrolls 1610 pixels down, so the picture shows a lower part of the list instead of its
        // top.
        page->getViewport().setViewPosition (0, 23 * 70);
        writePicture (snapshot (*page), juce::String ("midi-") + c.name + ".png");

        // A picker picture exists just for the models whose assignments can be edited.
        if (page->getModel().isEditable())
        {
            page->openPicker (3);
            writePicture (snapshot (*page), juce::String ("midi-picker-") + c.name + ".png");
        }
        // Closes the page before the device goes out of scope at the end of this round.
        CommonCode::getInstance()->closeOverlay();
    }
}

TEST (DrumLoopMidiSheets, IdleLooperAndStoppedDrumInEnglishAndKorean)
{
    dlmtest::DeviceBlocks blocks;
    blocks.drum = { 0, 200, 50, 50, 50, 50, 1, 52 };  // stopped, a pattern outside the list, 180 BPM
    dlmtest::Device device (sim::krKr212(), blocks);
    ASSERT_TRUE (device.connected);

    PelDrumLoopPanelKR212 english;
    writePicture (snapshot (english), "drumloop-idle-KR212.png");

    // The Korean page is constructed after the switch and the refresh, and its block destroys it
    // before the language changes back.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_KOREAN);
    LanguageManager::getInstance()->refresh();
    {
        PelDrumLoopPanelKR212 korean;
        writePicture (snapshot (korean), "drumloop-idle-KR212-Korean.png");
    }
    // The language belongs to a shared manager, so it is put back for the tests that run
    // afterwards in the same process.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    LanguageManager::getInstance()->refresh();
}

TEST (DrumLoopMidiSheets, MidiPageHeadsInEveryLanguage)
{
    const std::pair<const char*, sim::KrModelCase (*)()> models[] = { { "KR58MK2", sim::krKr58Mk2 }, { "KR916", sim::krKr916 } };
    // Indexed by language minus LANGUAGE_ENGLISH, so the order must follow the language constants
    // from English to Russian. A new language needs its ending at the matching place.
    const char* const endings[] = { "English", "CN", "FT", "French", "German", "Italian", "Korean", "Spanish", "Thai", "Russian" };

    for (const auto& [name, kr] : models)
    {
        dlmtest::Device device (kr());
        ASSERT_TRUE (device.connected) << name;

        // Whole pages in three languages, and the title band of every language in one strip.
        std::vector<juce::Image> bands;
        for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
        {
            LanguageManager::getInstance()->setLanguage (language);
            LanguageManager::getInstance()->refresh();
            // The page is opened anew for each language and closed at the end of the round, so its
            // heads are built with the language just set.
            auto* page = openMidiPage();
            ASSERT_NE (page, nullptr) << name;
            const auto picture = snapshot (*page);
            const juce::String ending (endings[language - LANGUAGE_ENGLISH]);
            if (language == LANGUAGE_ENGLISH || language == LANGUAGE_CHINESE_SIMPLIFIED || language == LANGUAGE_RUSSIAN)
                writePicture (picture, juce::String ("midi-") + name + "-" + ending + ".png");
            // The union of the first and last heads spans the whole title row. The margin adds 4
            // pixels at the left and right and 8 above and below, so a row 600 x 40 becomes 608 x
            // 56.
            const auto band = page->getColumnHead (0).getBounds().getUnion (
                page->getColumnHead (page->getNumColumnHeads() - 1).getBounds()).expanded (4, 8);
            bands.push_back (picture.getClippedImage (band));
            CommonCode::getInstance()->closeOverlay();
        }

        // Width, height and step all come from the first band, so the strip counts on the heads
        // having the same bounds in each language. Ten bands of 56 pixels make a strip 560 high.
        juce::Image strip (juce::Image::RGB, bands.front().getWidth(), bands.front().getHeight() * (int) bands.size(), true);
        juce::Graphics g (strip);
        for (size_t i = 0; i < bands.size(); ++i)
            g.drawImageAt (bands[i], 0, (int) i * bands.front().getHeight());
        writePicture (strip, juce::String ("midi-heads-") + name + ".png");
    }
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    LanguageManager::getInstance()->refresh();
}
