// The names the effect pictures print. On every model the chain's tile and the pedal's switch
// of an effect print the name the model's own list gives it (the lists spell some effects
// differently: "11. MUFF FUZZ" on the KR58, "11. MUF DIST" on the KR916), as do an
// amplifier's tile, its editor's panel and the plate of its head or combo, and a cabinet's
// plate, and every effect editor shows the name of what it edits where no control covers it.
// The names come from the catalogue, the pictures' captions from the manifests, the entries
// from the built-in display configurations.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/BuiltInResources.h"
#include "app/core/ModelerConfig.h"
#include "support/PictureManifest.h"

#include <vector>

namespace
{
struct ListedModel
{
    const char* portName;
    const char* config;
    const char* ampCabinetConfig;
};

const ListedModel listedModels[] = {
    { "PEL KR-58", "KR58_DisplayConfig_json", "KR58_AmpCabinetDisplayConfig_json" },
    { "PEL KR-58 MKII", "KR58MK2_DisplayConfig_json", "KR58MK2_AmpCabinetConfig_json" },
    { "PEL KR-916", "KR916_DisplayConfig_json", "KR916_AmpCabinetDisplayConfig_json" },
    { "PEL KR-580V2", "KR580MK2_DisplayConfig_json", "KR580MK2_AmpCabinetConfig_json" },
    { "PEL KR-212", "KR212_DisplayConfig_json", "KR212_AmpCabinetDisplayConfig_json" },
    { "PEL TVB-550", "KR580_DisplayConfig_json", "KR580_AmpCabinetDisplayConfig_json" },
};
constexpr auto tvb550 = "PEL TVB-550"; // shows a cabinet's record with the amplifier of its number

constexpr int specialDisplays[] = { 91, 92, 93, 96, 97 }; // placed in editor coordinates
constexpr int nameLabelElement = 10;                      // a name the editor writes itself
constexpr int switchElement = 4;

/** "11. MUFF FUZZ" -> "MUFF FUZZ". */
juce::String listedName (const juce::String& entry)
{
    const auto number = entry.upToFirstOccurrenceOf (". ", false, false);
    return number.isNotEmpty() && number.containsOnly ("0123456789") ? entry.fromFirstOccurrenceOf (". ", false, false)
                                                                     : entry;
}

/** The effect lists of a model; the amplifiers, cabinets and microphones have pictures of their own kind. */
std::vector<const juce::StringArray*> effectLists (const ModelerConfig& c)
{
    return { &c.wahNames, &c.cmpNames,  &c.efxNames,  &c.efxNames2, &c.efxNames3, &c.eqNames,
             &c.nrNames,  &c.modNames,  &c.modNames2, &c.dlyNames,  &c.dlyNames2, &c.rvbNames };
}
} // namespace

TEST (ResourceEffectNames, TilesAndSwitchesPrintTheNameTheModelsListGives)
{
    const auto manifest = testsupport::manifestOptions();
    int checked = 0;
    for (const auto& model : listedModels)
    {
        ModelerConfig lists;
        lists.setDevice (model.portName);
        const auto config = testsupport::builtInJson (model.config);
        ASSERT_TRUE (config.isObject()) << model.config;
        for (const auto* list : effectLists (lists))
            for (const auto& name : *list)
            {
                if (name.isEmpty() || name == "BYPASS")
                    continue;
                const auto entry = config.getDynamicObject()->getProperty (juce::Identifier (name));
                ASSERT_TRUE (entry.isObject()) << model.portName << ": no entry for " << name;

                // The tile, and the switch bodies that print a name (the metal footswitches print none).
                std::vector<juce::String> pictures { entry["icon"].toString() };
                for (const auto& e : *entry["array"].getArray())
                    if ((int) e["elementType"] == switchElement)
                        for (const auto* key : { "elementImage1", "elementImage2" })
                            if (manifest.count (e[key].toString()) > 0 && manifest.at (e[key].toString()).containsKey ("caption"))
                                pictures.push_back (e[key].toString());

                for (const auto& picture : pictures)
                {
                    const auto found = manifest.find (picture);
                    ASSERT_NE (found, manifest.end()) << model.portName << " " << name << ": " << picture;
                    EXPECT_EQ (found->second["caption"], listedName (name)) << model.portName << " \"" << name
                                                                            << "\" shows " << picture;
                    ++checked;
                }
            }
    }
    EXPECT_GT (checked, 400);
}

TEST (ResourceEffectNames, AmplifiersPrintTheNameTheModelsListGives)
{
    // "10. PLEXI 100" on the KR916 and "10. PLEXI 100W" on the TVB-550: the tile, the panel the
    // editor shows and the plate of the picture standing for the amplifier print the model's.
    const auto manifest = testsupport::manifestOptions();
    int tiles = 0, plates = 0;
    const auto expectPrints = [&] (const juce::String& picture, const juce::String& listed, const juce::String& where) {
        const auto found = manifest.find (picture);
        ASSERT_NE (found, manifest.end()) << where << ": " << picture;
        EXPECT_EQ (found->second["caption"], listed) << where << " shows " << picture;
    };
    /** A picture of an amplifier that carries its name: a head, or a combo that is no cabinet's box. */
    const auto printsName = [&] (const juce::String& picture) {
        const auto found = manifest.find (picture);
        return found != manifest.end() && found->second["style"] == "amp" && found->second["caption"].isNotEmpty()
               && found->second["caption"] != "-";
    };
    for (const auto& model : listedModels)
    {
        ModelerConfig lists;
        lists.setDevice (model.portName);
        const auto config = testsupport::builtInJson (model.config);
        const auto pictures = testsupport::builtInJson (model.ampCabinetConfig);
        ASSERT_TRUE (config.isObject()) << model.config;
        ASSERT_TRUE (pictures.isObject()) << model.ampCabinetConfig;
        for (const auto& name : lists.ampNames)
        {
            if (name.isEmpty() || name == "BYPASS")
                continue;
            const auto where = juce::String (model.portName) + " \"" + name + "\"";
            const auto entry = config.getDynamicObject()->getProperty (juce::Identifier (name));
            ASSERT_TRUE (entry.isObject()) << where << ": no entry";
            expectPrints (entry["icon"].toString(), listedName (name), where);
            expectPrints (entry["image"].toString(), listedName (name), where);
            ++tiles;

            // The later KR58MK2 amplifiers have no picture: the view shows their cabinet alone.
            const auto record = pictures.getDynamicObject()->getProperty (juce::Identifier (name));
            if (! record.isObject())
                continue;
            for (const auto* key : { "imageHead", "image" })
                if (printsName (record[key].toString()))
                {
                    expectPrints (record[key].toString(), listedName (name), where);
                    ++plates;
                    break;
                }
        }

        // A cabinet's record showing an amplifier over or beside it: the TVB-550's shows the
        // amplifier of its number, the others' the combo whose box the cabinet is.
        for (int c = 0; c < lists.cabNames.size(); ++c)
        {
            const auto record = pictures.getDynamicObject()->getProperty (juce::Identifier (lists.cabNames[c].isEmpty() ? "-" : lists.cabNames[c]));
            if (! record.isObject() || ! printsName (record["imageHead"].toString()))
                continue;
            const auto amp = juce::String (model.portName) == tvb550 ? c : (int) record["sameAmp"];
            expectPrints (record["imageHead"].toString(), listedName (lists.ampNames[amp]),
                          juce::String (model.portName) + " \"" + lists.cabNames[c] + "\"");
            ++plates;
        }
    }
    EXPECT_GT (tiles, 180);
    EXPECT_GT (plates, 120);
}

TEST (ResourceEffectNames, CabinetsPrintTheNameTheModelsListGives)
{
    // "13. AGL DB810" on the KR58 and "29. DB 810" on the TVB-550: the plate of the cabinet's
    // picture prints the model's own name, in capitals. The user cabinet prints none (the editor
    // writes the response's name on its blank plate); on the TVB-550's custom-cabinet presets
    // the catalogue names that entry after their cabinet, which prints its name.
    struct Preset : ModelerConfig::PresetSource
    {
        int index = 0;
        int getCurrentPresetIndex() const override { return index; }
        bool isPresetShortNameValid (int) const override { return true; }
    };
    constexpr int customCabinetPresets[] = { 0, 36, 38 }; // none, "CT Britv 30", "CT Bogv 30"

    const auto manifest = testsupport::manifestOptions();
    int plates = 0;
    for (const auto& model : listedModels)
    {
        const auto pictures = testsupport::builtInJson (model.ampCabinetConfig);
        ASSERT_TRUE (pictures.isObject()) << model.ampCabinetConfig;
        ModelerConfig lists;
        lists.setDevice (model.portName);
        Preset preset;
        lists.setPresetSource (&preset);
        juce::StringArray cabinets;
        for (const int index : customCabinetPresets)
        {
            preset.index = index;
            lists.updateCustomCabinetName();
            cabinets.addArray (lists.cabNames);
        }
        lists.setPresetSource (nullptr);
        cabinets.removeDuplicates (false);
        cabinets.removeEmptyStrings();
        cabinets.removeString ("BYPASS");

        for (const auto& name : cabinets)
        {
            const auto where = juce::String (model.portName) + " \"" + name + "\"";
            const auto record = pictures.getDynamicObject()->getProperty (juce::Identifier (name));
            ASSERT_TRUE (record.isObject()) << where << ": no picture";
            const auto found = manifest.find (record["image"].toString());
            ASSERT_NE (found, manifest.end()) << where << ": " << record["image"].toString();
            EXPECT_EQ (found->second["caption"], name == "USER" ? juce::String ("-") : listedName (name).toUpperCase())
                << where << " shows " << record["image"].toString();
            ++plates;
        }
    }
    EXPECT_GT (plates, 150);
}

TEST (ResourceEffectNames, EveryEditorShowsTheNameOfWhatItEdits)
{
    // On its switch (a pedal), written by the editor (the neural amplifier's model), or printed on
    // the background where no control or display lies over it.
    const auto manifest = testsupport::manifestOptions();
    int onBackgrounds = 0;
    for (const auto& model : listedModels)
    {
        const auto config = testsupport::builtInJson (model.config);
        ASSERT_TRUE (config.isObject()) << model.config;
        for (const auto& property : config.getDynamicObject()->getProperties())
        {
            const auto& entry = property.value;
            const auto where = juce::String (model.portName) + " " + property.name.toString();
            const auto* elements = entry["array"].getArray();
            ASSERT_NE (elements, nullptr) << where;

            bool named = false;
            for (const auto& e : *elements)
            {
                const auto kind = (int) e["elementType"];
                const auto body = manifest.find (e["elementImage1"].toString());
                named = named || kind == nameLabelElement
                        || (kind == switchElement && body != manifest.end() && body->second["caption"].isNotEmpty()
                            && body->second["caption"] != "-");
            }
            if (named)
                continue;

            const auto image = entry["image"].toString();
            const auto found = manifest.find (image);
            ASSERT_NE (found, manifest.end()) << where << ": " << image;
            const auto caption = found->second["caption"];
            if (caption.isEmpty() || caption == "-")
            {
                ADD_FAILURE() << where << ": " << image << " shows no name";
                continue;
            }

            // Light or dark letters on the background outside every element: what the editor
            // lays over the picture (shown at half its size) hides nothing of the name.
            const auto picture = testsupport::builtInPicture (image);
            ASSERT_TRUE (picture.isValid()) << where << ": " << image;
            const int shownW = picture.getWidth() / 2, shownH = picture.getHeight() / 2;
            const auto left = juce::roundToInt (734 * (double) entry["x"]) - shownW / 2;
            const auto pointY = juce::roundToInt (735 * (double) entry["y"]);
            const auto top = (int) entry["pointType"] == 1 ? pointY - shownH / 2 : pointY;
            juce::RectangleList<int> covered;
            for (const auto& e : *elements)
            {
                const auto kind = (int) e["elementType"];
                const bool absolute = std::find (std::begin (specialDisplays), std::end (specialDisplays), kind)
                                      != std::end (specialDisplays);
                covered.add (juce::Rectangle<int> ((int) e["elementX"] - (absolute ? left : 0),
                                                   (int) e["elementY"] - (absolute ? top : 0), (int) e["elementWidth"],
                                                   (int) e["elementHeight"])
                             * 2);
            }
            float low = 1.0f, high = 0.0f;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                {
                    const auto c = picture.getPixelAt (x, y);
                    if (c.getAlpha() < 250 || covered.containsPoint ({ x, y }))
                        continue;
                    low = juce::jmin (low, c.getPerceivedBrightness());
                    high = juce::jmax (high, c.getPerceivedBrightness());
                }
            EXPECT_GE (high - low, 0.45f) << where << ": the name on " << image << " lies under its controls";
            ++onBackgrounds;
        }
    }
    EXPECT_GT (onBackgrounds, 100);
}
