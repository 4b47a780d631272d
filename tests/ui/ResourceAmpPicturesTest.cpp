// What the amplifier and cabinet pictures show: combos and heads of different amplifiers look
// apart, and the name plate of a cabinet covers none of its speakers and reads at half size.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AmpViewSupport.h"
#include "BinaryData.h"
#include "support/ui/BuiltInResources.h"
#include "support/PictureManifest.h"

#include <algorithm>
#include <vector>

namespace
{
/** Share of the pixels whose colour or opacity differs by more than a shade. */
double shareOfDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    constexpr int shade = 40;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            if (std::abs (p.getAlpha() - q.getAlpha()) > shade || std::abs (p.getRed() - q.getRed()) > shade
                || std::abs (p.getGreen() - q.getGreen()) > shade || std::abs (p.getBlue() - q.getBlue()) > shade)
                ++differing;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}

float brightness (juce::PixelARGB p)
{
    return (float) (p.getRed() + p.getGreen() + p.getBlue()) / 3.0f;
}
} // namespace

TEST (ResourceAmpPictures, CombosAndHeadsOfDifferentAmplifiersLookApart)
{
    // The combos a cabinet entry stands for carry no name: only their covering, cloth and panel
    // tell them apart. The combos that print their name, and the heads, must not look alike
    // apart from it.
    const std::vector<juce::String> combos { "Amp_Brit_Blues_png", "Amp_Class_A30_png", "Amp_Jazz_Clean_png",
        "Amp_Match_D30_png", "Amp_Super_Rvb_png", "Amp_Twin_Rvb_png", "Amp_Vib_King_png", "Amp_Cali_Crunch_png",
        "Amp_Class_A15_png", "Amp_Deluxe_Rvb_KR580_png", "Amp_Mr_Z_38_png", "Amp_Tweedy_png", "Amp_I_Class_A30_png",
        "Amp_I_Deluxe_Rvb_png", "Amp_L_Star_png", "Amp_Princetone_png", "Amp_Starlift_png", "Amp_Talvero_png",
        "Amp_Vivo_png" };
    std::vector<juce::String> heads;
    for (const auto& [resource, options] : testsupport::manifestOptions())
        if (resource.startsWith ("Amp_") && resource.endsWith ("_Head_png"))
            heads.push_back (resource);
    EXPECT_GE (heads.size(), 17u) << "the manifest lists fewer heads than the models have";

    const std::vector<juce::String>* const groups[] = { &combos, &heads };
    for (const auto* group : groups)
    {
        std::vector<juce::Image> pictures;
        for (const auto& name : *group)
        {
            pictures.push_back (testsupport::builtInPicture (name));
            ASSERT_TRUE (pictures.back().isValid()) << name;
        }
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = i + 1; j < pictures.size(); ++j)
            {
                ASSERT_EQ (pictures[i].getBounds(), pictures[j].getBounds()) << (*group)[i] << " " << (*group)[j];
                const auto share = shareOfDifferentPixels (pictures[i], pictures[j]);
                EXPECT_GT (share, 0.1) << (*group)[i] << " looks like " << (*group)[j] << ": " << share;
            }
    }
}

TEST (ResourceAmpPictures, CabinetNamePlatesCoverNoSpeaker)
{
    // Every cabinet picture that prints a name: just outside its plate lies plain cloth all
    // round. A speaker reaching under the plate would show there, its cone and rim darker than
    // the cloth of the same rows.
    int cabinets = 0;
    for (const auto& [resource, options] : testsupport::manifestOptions())
    {
        if (options["style"] != "cab" || options["caption"].isEmpty() || options["caption"] == "-")
            continue;
        const auto picture = testsupport::builtInPicture (resource);
        ASSERT_TRUE (picture.isValid()) << resource;
        ++cabinets;

        const auto letters = ampview::nameLetters (picture);
        ASSERT_FALSE (letters.isEmpty()) << resource << " shows no name";
        // Every cabinet is shown at half size: its name's capitals of 24 pixels read there.
        EXPECT_GE (letters.getHeight(), 24) << resource << ": the name's letters are " << letters.getHeight()
                                            << " pixels high";
        // A four-speaker cabinet a microphone stands before is shown at half size: its name in
        // capitals of 27 pixels reads there as the other cabinets' names do.
        if (options["speakers"] == "4" && options.containsKey ("speaker"))
        {
            EXPECT_GE (letters.getHeight(), 27) << resource << ": the name's letters are " << letters.getHeight()
                                                << " pixels high";
        }

        // The cloth's shade in each row: the brighter end of the row's drawn pixels, letters left out.
        std::vector<float> cloth ((size_t) picture.getHeight(), 0.0f);
        for (int y = 0; y < picture.getHeight(); ++y)
        {
            std::vector<float> row;
            for (int x = 0; x < picture.getWidth(); ++x)
                if (const auto p = picture.getPixelAt (x, y).getPixelARGB(); p.getAlpha() > 250 && p.getRed() - p.getBlue() < 40)
                    row.push_back (brightness (p));
            std::sort (row.begin(), row.end());
            cloth[(size_t) y] = row.empty() ? 0.0f : row[row.size() * 9 / 10];
        }

        // The plate: from the letters out to where its dark shade ends.
        std::vector<float> under;
        for (int x = letters.getX(); x < letters.getRight(); ++x)
            under.push_back (brightness (picture.getPixelAt (x, letters.getBottom() + 1).getPixelARGB()));
        std::sort (under.begin(), under.end());
        const auto plateShade = under[under.size() / 2];
        const auto middle = letters.getCentreY();
        ASSERT_LT (plateShade, cloth[(size_t) middle] * 0.8f) << resource << ": the name stands on no dark plate";
        const auto onPlate = [&] (int x, int y) {
            const auto p = picture.getPixelAt (x, y).getPixelARGB();
            return p.getRed() - p.getBlue() > 30 || brightness (p) < (plateShade + cloth[(size_t) y]) * 0.5f;
        };
        auto plate = letters;
        while (plate.getX() > 0 && onPlate (plate.getX() - 1, middle))
            plate.setLeft (plate.getX() - 1);
        while (plate.getRight() < picture.getWidth() && onPlate (plate.getRight(), middle))
            plate.setRight (plate.getRight() + 1);
        while (plate.getY() > 0 && onPlate (letters.getCentreX(), plate.getY() - 1))
            plate.setTop (plate.getY() - 1);
        while (plate.getBottom() < picture.getHeight() && onPlate (letters.getCentreX(), plate.getBottom()))
            plate.setBottom (plate.getBottom() + 1);

        // A ring from 3 to 7 pixels outside the plate, in pieces of 8 pixels along it.
        std::vector<juce::Rectangle<int>> ring;
        for (int x = plate.getX(); x < plate.getRight(); x += 8)
            for (const int y : { plate.getY() - 7, plate.getBottom() + 3 })
                ring.push_back ({ x, y, juce::jmin (8, plate.getRight() - x), 4 });
        for (int y = plate.getY(); y < plate.getBottom(); y += 8)
            for (const int x : { plate.getX() - 7, plate.getRight() + 3 })
                ring.push_back ({ x, y, 4, juce::jmin (8, plate.getBottom() - y) });
        for (const auto& piece : ring)
        {
            ASSERT_TRUE (picture.getBounds().contains (piece)) << resource << ": the plate reaches the picture's edge";
            float sum = 0.0f, shade = 0.0f;
            for (int y = piece.getY(); y < piece.getBottom(); ++y)
                for (int x = piece.getX(); x < piece.getRight(); ++x)
                {
                    sum += brightness (picture.getPixelAt (x, y).getPixelARGB());
                    shade += cloth[(size_t) y];
                }
            EXPECT_GE (sum, shade * 0.85f) << resource << ": something darker than the cloth beside the plate "
                                           << plate.toString() << ", at " << piece.toString();
        }
    }
    EXPECT_GE (cabinets, 40) << "the manifest lists fewer cabinets than the models have";
}
