// What the built-in pictures show: pictures of different things look different, a localised
// picture carries its language, and the up and down arrows of the toolbar stand upright.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/Pixels.h"

#include <vector>

namespace
{
using testsupport::samePixels;

juce::Image decodePicture (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

bool clearlyDifferent (juce::PixelARGB a, juce::PixelARGB b)
{
    constexpr int step = 64;
    return std::abs (a.getAlpha() - b.getAlpha()) > step || std::abs (a.getRed() - b.getRed()) > step
           || std::abs (a.getGreen() - b.getGreen()) > step || std::abs (a.getBlue() - b.getBlue()) > step;
}
} // namespace

TEST (ResourcePictures, PicturesOfDifferentThingsDiffer)
{
    // Each group: pictures the program shows for different choices or pages.
    const std::vector<std::vector<const char*>> groups = {
        { "Guitar_G_Hbird_png", "Guitar_G_J15_png", "Guitar_M_D45_png", "Guitar_M_OM28_png", "Guitar_T814_png" },
        { "Setting_Image2_png", "Setting_Image2_1_png" },
        { "CMP_Studio_Comp_png", "EQ_Para_EQ_png" },
    };
    for (const auto& group : groups)
    {
        std::vector<juce::Image> pictures;
        for (const auto* name : group)
        {
            pictures.push_back (decodePicture (name));
            ASSERT_TRUE (pictures.back().isValid()) << name;
        }
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j)
                EXPECT_FALSE (samePixels (pictures[i], pictures[j])) << group[i] << " looks like " << group[j];
    }
}

TEST (ResourcePictures, LocalisedRoutingPicturesCarryTheirLanguage)
{
    const char* const endings[] = { "_CN", "_French", "_German", "_Italian", "_Korean", "_Spanish", "_Russian" };
    for (const juce::String base : { "Setting_Image2", "Setting_Image2_1" })
    {
        const auto english = decodePicture (base + "_png");
        ASSERT_TRUE (english.isValid()) << base;
        for (const auto* ending : endings)
        {
            const auto language = decodePicture (base + ending + "_png");
            ASSERT_TRUE (language.isValid()) << base << ending;
            EXPECT_FALSE (samePixels (english, language)) << base << ending << " shows the English picture";
        }
    }
}

TEST (ResourcePictures, ExportAndImportArrowsStandUpright)
{
    // An arrow pointing straight up or down over a tray is its own mirror image; a head
    // turned sideways is not.
    for (const auto* name : { "button_export_n_png", "button_import_n_png", "button_export1_n_png",
                               "button_import_d_png" })
    {
        const auto picture = decodePicture (name);
        ASSERT_TRUE (picture.isValid()) << name;
        int drawn = 0, unmatched = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto here = picture.getPixelAt (x, y).getPixelARGB();
                drawn += here.getAlpha() > 128 ? 1 : 0;
                const auto mirrored = picture.getPixelAt (picture.getWidth() - 1 - x, y).getPixelARGB();
                unmatched += clearlyDifferent (here, mirrored) ? 1 : 0;
            }
        ASSERT_GT (drawn, 0) << name;
        EXPECT_LE (unmatched, drawn / 50)
            << name << ": " << unmatched << " of " << drawn << " drawn pixels lack their mirror";
    }
}
