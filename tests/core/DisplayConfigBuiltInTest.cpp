// The eighteen built-in display configurations, read from the files the build embeds.

#include <gtest/gtest.h>

#include "app/core/DisplayConfig.h"

#include <iterator>
#include <map>
#include <set>
#include <string>

namespace
{
juce::File builtInDataDirectory()
{
    return juce::File (MAROVISTA_TESTDATA_DIR).getSiblingFile ("..").getChildFile ("src/resources/data");
}

// Serves "KR58_DisplayConfig_json" from "KR58_DisplayConfig.json", as the embedded table would.
class BuiltInFiles
{
public:
    const char* lookup (const char* resourceName, int& size)
    {
        auto fileName = juce::String (resourceName).replace ("_json", ".json");
        auto& bytes = cache[fileName.toStdString()];
        if (bytes.empty())
        {
            juce::MemoryBlock block;
            if (! builtInDataDirectory().getChildFile (fileName).loadFileAsData (block))
            {
                size = 0;
                return nullptr;
            }
            bytes.assign ((const char*) block.getData(), block.getSize());
        }
        size = (int) bytes.size();
        return bytes.data();
    }

private:
    std::map<std::string, std::string> cache;
};

class BuiltInDisplayConfig : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        files = new BuiltInFiles();
        tables = new DisplayConfigTables();
        loadResult = new juce::Result (tables->loadAll (
            [] (const char* name, int& size) { return files->lookup (name, size); }));
    }

    static void TearDownTestSuite()
    {
        delete loadResult;
        delete tables;
        delete files;
    }

    static const DisplayConfigMap<DisplayConfigEntry>& display (int type) { return *tables->getDisplayTable (type); }

    static inline BuiltInFiles* files = nullptr;
    static inline DisplayConfigTables* tables = nullptr;
    static inline juce::Result* loadResult = nullptr;
};

const int allModels[] = { DEVICE_TYPE_TVB550, DEVICE_TYPE_KR58,  DEVICE_TYPE_KR58MK2,
                          DEVICE_TYPE_KR916,  DEVICE_TYPE_KR212, DEVICE_TYPE_KR580MK2 };
} // namespace

TEST_F (BuiltInDisplayConfig, AllEighteenConfigurationsLoadWithoutFault)
{
    ASSERT_TRUE (loadResult->wasOk()) << loadResult->getErrorMessage();
    for (int type : allModels)
    {
        EXPECT_GT (tables->getDisplayTable (type)->size(), 60) << type;
        EXPECT_GE (tables->getMicTable (type)->size(), 4) << type;
        EXPECT_GT (tables->getAmpCabinetTable (type)->size(), 50) << type;
    }
}

TEST_F (BuiltInDisplayConfig, PatchLevelEntryHoldsTheModelsPatchLevelDisplay)
{
    const struct
    {
        int type;
        int kind;
    } cases[] = { { DEVICE_TYPE_KR58, 96 },  { DEVICE_TYPE_KR58MK2, 96 }, { DEVICE_TYPE_TVB550, 96 },
                  { DEVICE_TYPE_KR212, 97 }, { DEVICE_TYPE_KR916, 97 },   { DEVICE_TYPE_KR580MK2, 97 } };

    for (const auto& c : cases)
    {
        auto* pl = tables->getDisplayConfig (c.type, "PL");
        ASSERT_NE (pl, nullptr) << c.type;
        ASSERT_EQ (pl->elements.size(), 1) << c.type;
        EXPECT_EQ (pl->elements[0]->type, c.kind) << c.type;
    }

    const auto& tvb = *tables->getDisplayConfig (DEVICE_TYPE_TVB550, "PL")->elements[0];
    EXPECT_EQ (tvb.midiCC, 74);
    EXPECT_EQ (tvb.x, 130);
    EXPECT_EQ (tvb.y, 295);
}

TEST_F (BuiltInDisplayConfig, NamesTheEditorsLookUpForBlocksWithoutAListExist)
{
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2, DEVICE_TYPE_KR916, DEVICE_TYPE_KR580MK2 })
    {
        EXPECT_NE (tables->getDisplayConfig (type, "NAM"), nullptr) << type;
        EXPECT_NE (tables->getAmpCabinetConfig (type, "NAM"), nullptr) << type;
    }
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 })
    {
        EXPECT_NE (tables->getDisplayConfig (type, "SR"), nullptr) << type;
        EXPECT_NE (tables->getDisplayConfig (type, "VOL"), nullptr) << type;
    }
}

TEST_F (BuiltInDisplayConfig, NeuralModelEntryEndsWithItsNameLabelAtFontHeight18)
{
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2, DEVICE_TYPE_KR916, DEVICE_TYPE_KR580MK2 })
    {
        auto* nam = tables->getDisplayConfig (type, "NAM");
        ASSERT_NE (nam, nullptr);
        // The editor stops building at the label on an amp type without a model, so the
        // label comes last and every other control is still built.
        const auto& label = *nam->elements.getLast();
        EXPECT_EQ (label.type, 10) << type;
        EXPECT_EQ (label.parameter1, 18.0) << type;

        bool hasSwitchLight = false;
        for (auto* e : nam->elements)
            hasSwitchLight = hasSwitchLight || (e->type == 6 && e->midiCC == 53);
        EXPECT_TRUE (hasSwitchLight) << type;
    }
}

TEST_F (BuiltInDisplayConfig, Kr212AnalogDelayIsTheKnownEntry)
{
    auto* e = tables->getDisplayConfig (DEVICE_TYPE_KR212, "1. ANALOG DELAY");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->image, "DLY_Analog_Delay_png");
    EXPECT_EQ (e->icon, "_Icon_DLY_Analog_Delay_png");
    EXPECT_EQ (e->pointType, 1);
    EXPECT_FLOAT_EQ (e->x, 0.5f);
    EXPECT_FLOAT_EQ (e->y, 0.65f);

    const struct
    {
        int type, x, y, w, h;
        float start, end;
        const char* image1;
        const char* image2;
        const char* key;
        double p1, p2, p3;
        int cc;
    } expected[] = {
        { 2, 43, 21, 70, 70, 30, 330, "Knob_6_png", "", "DLY_RATE", 0, 100, 50, 0 },
        { 2, 156, 21, 70, 70, 30, 330, "Knob_6_png", "", "DLY_INTEN", 0, 100, 36, 2 },
        { 2, 98, 68, 70, 70, 30, 330, "Knob_6_png", "", "DLY_ECHO", 0, 100, 32, 1 },
        { 6, 123, 19, 20, 20, 0, 0, "__Light_Open_png", "__Light_Close_png", "", 0, 100, -1, 57 },
        { 4, 0, 143, 271, 320, 0, 0, "DLY_Analog_Delay1_png", "DLY_Analog_Delay2_png", "", 0, 100, -1, 57 },
    };

    ASSERT_EQ (e->elements.size(), (int) std::size (expected));
    for (int i = 0; i < e->elements.size(); ++i)
    {
        const auto& got = *e->elements[i];
        const auto& want = expected[i];
        EXPECT_EQ (got.type, want.type) << i;
        EXPECT_EQ (got.x, want.x) << i;
        EXPECT_EQ (got.y, want.y) << i;
        EXPECT_EQ (got.width, want.w) << i;
        EXPECT_EQ (got.height, want.h) << i;
        EXPECT_EQ (got.startAngle, want.start) << i;
        EXPECT_EQ (got.endAngle, want.end) << i;
        EXPECT_EQ (got.image1, want.image1) << i;
        EXPECT_EQ (got.image2, want.image2) << i;
        EXPECT_TRUE (got.image3.isEmpty()) << i;
        EXPECT_EQ (got.languageKey, want.key) << i;
        EXPECT_EQ (got.parameter1, want.p1) << i;
        EXPECT_EQ (got.parameter2, want.p2) << i;
        EXPECT_EQ (got.parameter3, want.p3) << i;
        EXPECT_EQ (got.midiCC, want.cc) << i;
    }
}

TEST_F (BuiltInDisplayConfig, Tvb550RedCompHasTwoKnobsAButtonAndALightOnItsParameterIds)
{
    auto* e = tables->getDisplayConfig (DEVICE_TYPE_TVB550, "1. RED COMP");
    ASSERT_NE (e, nullptr);

    std::multiset<std::pair<int, int>> kindsAndIds;
    for (auto* el : e->elements)
    {
        kindsAndIds.insert ({ el->type, el->midiCC });
        if (el->type == 2)
        {
            EXPECT_EQ (el->parameter1, 0.0);
            EXPECT_EQ (el->parameter2, 99.0);
            EXPECT_EQ (el->startAngle, 30.0f);
            EXPECT_EQ (el->endAngle, 330.0f);
        }
    }
    EXPECT_EQ (kindsAndIds, (std::multiset<std::pair<int, int>> { { 2, 11 }, { 2, 12 }, { 4, 1 }, { 6, 1 } }));
}

TEST_F (BuiltInDisplayConfig, EveryElementIsOfAKindTheModelsEditorBuilds)
{
    const std::map<int, std::set<int>> known {
        { DEVICE_TYPE_TVB550, { 1, 2, 3, 4, 5, 6, 7, 90, 96 } },
        { DEVICE_TYPE_KR58, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 91, 92, 93, 95, 96 } },
        { DEVICE_TYPE_KR58MK2, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 91, 92, 93, 95, 96 } },
        { DEVICE_TYPE_KR916, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 93, 97 } },
        { DEVICE_TYPE_KR212, { 1, 2, 3, 4, 5, 6, 7, 9, 90, 97 } },
        { DEVICE_TYPE_KR580MK2, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 97 } },
    };

    for (const auto& [type, kinds] : known)
        display (type).forEach ([&, type = type] (const juce::String& name, const DisplayConfigEntry& entry) {
            for (auto* e : entry.elements)
                EXPECT_TRUE (kinds.count (e->type) == 1) << type << " " << name << " kind " << e->type;
        });
}

TEST_F (BuiltInDisplayConfig, ValuedControlsHaveARangeAndADefaultInside)
{
    for (int type : allModels)
        display (type).forEach ([type] (const juce::String& name, const DisplayConfigEntry& entry) {
            for (auto* e : entry.elements)
            {
                const bool valued = e->type == 2 || e->type == 3 || e->type == 9;
                if (! valued)
                    continue;
                EXPECT_LT (e->parameter1, e->parameter2) << type << " " << name;
                EXPECT_TRUE (e->parameter3 == -1.0
                             || (e->parameter3 >= e->parameter1 && e->parameter3 <= e->parameter2))
                    << type << " " << name << " default " << e->parameter3;
                EXPECT_GE ((int) e->midiCC, 0) << type << " " << name;
                EXPECT_TRUE (e->image1.isNotEmpty()) << type << " " << name;
            }
        });
}

TEST_F (BuiltInDisplayConfig, ModuleSwitchesUseTheirModulesOwnSwitchNumber)
{
    // Lights and footswitch bodies switch the module: 50 + module on the KR family,
    // the module number itself on the TVB-550.
    for (int type : allModels)
        display (type).forEach ([type] (const juce::String& name, const DisplayConfigEntry& entry) {
            for (auto* e : entry.elements)
            {
                if (e->type != 4 && e->type != 6)
                    continue;
                if (type == DEVICE_TYPE_TVB550)
                    EXPECT_TRUE (e->midiCC >= 1 && e->midiCC <= 8) << name;
                else
                    EXPECT_TRUE (e->midiCC >= 50 && e->midiCC <= 61) << type << " " << name;
            }
        });
}

TEST_F (BuiltInDisplayConfig, EveryPictureNameIsAResourceName)
{
    auto isResourceName = [] (const juce::String& s) {
        return s.isEmpty() || (s.endsWith ("_png") && ! s.containsChar ('.') && ! s.containsChar (' '));
    };
    for (int type : allModels)
    {
        display (type).forEach ([&, type] (const juce::String& name, const DisplayConfigEntry& entry) {
            EXPECT_TRUE (isResourceName (entry.image) && entry.image.isNotEmpty()) << type << " " << name;
            EXPECT_TRUE (isResourceName (entry.icon) && entry.icon.isNotEmpty()) << type << " " << name;
            for (auto* e : entry.elements)
            {
                const auto image1 = e->type == 95 ? e->image1.replace ("%04d", "0000") : e->image1;
                EXPECT_TRUE (isResourceName (image1)) << type << " " << name << " " << e->image1;
                EXPECT_TRUE (isResourceName (e->image2)) << type << " " << name;
                EXPECT_TRUE (isResourceName (e->image3)) << type << " " << name;
            }
        });
        tables->getAmpCabinetTable (type)->forEach ([&] (const juce::String& name, const AmpCabinetConfigEntry& e) {
            EXPECT_TRUE (isResourceName (e.image) && e.image.isNotEmpty()) << type << " " << name;
            EXPECT_TRUE (isResourceName (e.imageHead)) << type << " " << name;
        });
    }
}

TEST_F (BuiltInDisplayConfig, EveryMicrophoneRecordHasAPictureAndThreePoints)
{
    for (int type : allModels)
        tables->getMicTable (type)->forEach ([type] (const juce::String& name, const MicDisplayConfigEntry& mic) {
            EXPECT_TRUE (mic.image.startsWith ("_Mic_")) << type << " " << name;
            EXPECT_EQ (mic.points.size(), 3) << type << " " << name;
        });
}

TEST_F (BuiltInDisplayConfig, Tvb550AmpCabinetRecordsShowTheMicAndBelongToNoAmp)
{
    int records = 0;
    tables->getAmpCabinetTable (DEVICE_TYPE_TVB550)->forEach ([&] (const juce::String& name,
                                                                    const AmpCabinetConfigEntry& e) {
        ++records;
        EXPECT_EQ (e.showMic, 1) << name;
        EXPECT_EQ (e.sameAmp, 0) << name;
        EXPECT_EQ (e.smallHead, 0.0f) << name;
    });
    EXPECT_GT (records, 0);
}

TEST_F (BuiltInDisplayConfig, KnownAmpAndCabinetPlacementsOfTheKr58Family)
{
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 })
    {
        auto* jazz = tables->getAmpCabinetConfig (type, "1. JAZZ CLEAN");
        ASSERT_NE (jazz, nullptr);
        EXPECT_EQ (jazz->image, "Amp_Jazz_Clean_png");
        EXPECT_TRUE (jazz->imageHead.isEmpty());
        EXPECT_FLOAT_EQ (jazz->scale, 0.8f);
        EXPECT_FLOAT_EQ (jazz->y, 0.855f);
        EXPECT_FLOAT_EQ (jazz->xHeadBack, 0.5f);
        EXPECT_FLOAT_EQ (jazz->yHeadBack, 0.855f);

        auto* jz120 = tables->getAmpCabinetConfig (type, "1. JZ120");
        ASSERT_NE (jz120, nullptr);
        EXPECT_EQ (jz120->sameAmp, 1);
        EXPECT_FLOAT_EQ (jz120->x, 0.72f);
        EXPECT_FLOAT_EQ (jz120->y, 0.93f);
        EXPECT_EQ (jz120->yHead, 0.0f);

        auto* plexi = tables->getAmpCabinetConfig (type, "10. PLEXI 100");
        ASSERT_NE (plexi, nullptr);
        EXPECT_EQ (plexi->imageHead, "Amp_Marshall_Plexi_100_Head_png");
        EXPECT_EQ (plexi->yHead, -71.0f);

        auto* gb412 = tables->getAmpCabinetConfig (type, "7. GB412");
        ASSERT_NE (gb412, nullptr);
        EXPECT_EQ (gb412->image, "Amp_Marshall_Plexi_100_png");
        EXPECT_EQ (gb412->sameAmp, 0);
        EXPECT_EQ (gb412->yHead, -71.0f);

        auto* db810 = tables->getAmpCabinetConfig (type, "13. AGL DB810");
        ASSERT_NE (db810, nullptr);
        EXPECT_EQ (db810->yHead, -75.0f);
        EXPECT_FLOAT_EQ (db810->smallHead, 0.35f);

        EXPECT_EQ (tables->getAmpCabinetConfig (type, "USER")->image, "_Amp_Custom_png");
        EXPECT_EQ (tables->getAmpCabinetConfig (type, "COLLECTION")->image, "_Amp_Collection_png");
        auto* nam = tables->getAmpCabinetConfig (type, "NAM");
        EXPECT_EQ (nam->image, "Amp_nam_loader2_png");
        EXPECT_EQ (nam->imageHead, "Amp_nam_loader2_png");
        EXPECT_EQ (nam->yHead, -67.0f);
    }

    // Both models hold the same 64 amplifier and cabinet pictures: the later KR58MK2
    // amplifiers have none, so their cabinet is shown alone.
    EXPECT_EQ (tables->getAmpCabinetTable (DEVICE_TYPE_KR58)->size(), 64);
    EXPECT_EQ (tables->getAmpCabinetTable (DEVICE_TYPE_KR58MK2)->size(), 64);
    EXPECT_EQ (tables->getAmpCabinetConfig (DEVICE_TYPE_KR58MK2, "39. PV 5150"), nullptr);
}
