// What the amplifier and cabinet pictures show: combos of different amplifiers look apart,
// and the name plate of a cabinet full of speakers covers none of them.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <algorithm>
#include <vector>

namespace
{
juce::Image decodeAmpPicture (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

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

bool plateLetter (juce::PixelARGB p)
{
    return p.getAlpha() > 200 && p.getRed() > 180 && p.getGreen() > 100 && p.getBlue() < 90;
}

float brightness (juce::PixelARGB p)
{
    return (float) (p.getRed() + p.getGreen() + p.getBlue()) / 3.0f;
}
} // namespace

TEST (ResourceAmpPictures, CombosOfDifferentAmplifiersLookApart)
{
    // The combos a cabinet entry stands for carry no name: only their covering, cloth and panel tell them apart.
    const char* const combos[] = { "Amp_Brit_Blues_png",  "Amp_Class_A30_png",      "Amp_Jazz_Clean_png",
                                   "Amp_Match_D30_png",   "Amp_Super_Rvb_png",      "Amp_Twin_Rvb_png",
                                   "Amp_Vib_King_png",    "Amp_Cali_Crunch_png",    "Amp_Class_A15_png",
                                   "Amp_Deluxe_Rvb_KR580_png", "Amp_Mr_Z_38_png",   "Amp_Tweedy_png" };
    std::vector<juce::Image> pictures;
    for (const auto* name : combos)
    {
        pictures.push_back (decodeAmpPicture (name));
        ASSERT_TRUE (pictures.back().isValid()) << name;
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
        {
            ASSERT_EQ (pictures[i].getBounds(), pictures[j].getBounds()) << combos[i] << " " << combos[j];
            const auto share = shareOfDifferentPixels (pictures[i], pictures[j]);
            EXPECT_GT (share, 0.1) << combos[i] << " looks like " << combos[j] << ": " << share;
        }
}

TEST (ResourceAmpPictures, EightByTenPlatesCoverNoSpeaker)
{
    // Along the rows of the name, the plate lies on plain cloth: beside the plate nothing is
    // darker than the cloth until the cabinet's side, where a speaker under the plate would show.
    for (const auto* name : { "Amp_DB810_png", "Amp_SV810_png" })
    {
        const auto picture = decodeAmpPicture (name);
        ASSERT_TRUE (picture.isValid()) << name;

        juce::Rectangle<int> letters;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (plateLetter (picture.getPixelAt (x, y).getPixelARGB()))
                    letters = letters.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : letters.getUnion ({ x, y, 1, 1 });
        ASSERT_FALSE (letters.isEmpty()) << name << " shows no name";

        // Mean brightness of each column over the rows of the name (letters left out).
        std::vector<float> column ((size_t) picture.getWidth(), 0.0f);
        std::vector<bool> opaque ((size_t) picture.getWidth(), true);
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            float sum = 0.0f;
            int n = 0;
            for (int y = letters.getY(); y < letters.getBottom(); ++y)
            {
                const auto p = picture.getPixelAt (x, y).getPixelARGB();
                opaque[(size_t) x] = opaque[(size_t) x] && p.getAlpha() > 250;
                if (p.getRed() - p.getBlue() < 40) // leaves out the letters' edges too
                {
                    sum += brightness (p);
                    ++n;
                }
            }
            column[(size_t) x] = n > 0 ? sum / (float) n : 0.0f;
        }
        auto sorted = column;
        std::sort (sorted.begin(), sorted.end());
        const auto cloth = sorted[sorted.size() * 9 / 10];
        // The plate's shade just under the letters.
        std::vector<float> under;
        for (int x = letters.getX(); x < letters.getRight(); ++x)
            under.push_back (brightness (picture.getPixelAt (x, letters.getBottom() + 1).getPixelARGB()));
        std::sort (under.begin(), under.end());
        const auto plate = under[under.size() / 2];
        ASSERT_LT (plate, cloth * 0.8f) << name << ": the name stands on no dark plate";

        // The plate reaches as far as its own shade does; a few columns of its rounded edge follow.
        constexpr int edge = 4;
        const auto plateShade = [&] (int x) { return std::abs (column[(size_t) x] - plate) < plate * 0.12f; };
        int left = letters.getX(), right = letters.getRight() - 1;
        while (left > 0 && plateShade (left - 1))
            --left;
        while (right < picture.getWidth() - 1 && plateShade (right + 1))
            ++right;
        int clothLeft = 0, clothRight = picture.getWidth() - 1;
        while (clothLeft < left && (! opaque[(size_t) clothLeft] || column[(size_t) clothLeft] < cloth * 0.8f))
            ++clothLeft;
        while (clothRight > right && (! opaque[(size_t) clothRight] || column[(size_t) clothRight] < cloth * 0.8f))
            --clothRight;
        int dark = -1;
        for (int x = clothLeft; x <= clothRight && dark < 0; ++x)
            if ((x < left - edge || x > right + edge) && column[(size_t) x] < cloth * 0.8f)
                dark = x;
        EXPECT_LT (dark, 0) << name << ": something dark beside the plate at x " << dark << " (plate " << left << ".."
                            << right << ", cloth " << clothLeft << ".." << clothRight << ")";
    }
}
