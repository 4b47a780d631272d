// The eighteen built-in display configurations, read from the files the build embeds.

#include <gtest/gtest.h>

#include "app/core/DisplayConfig.h"
#include "app/core/ModelerConfig.h"
#include "support/PictureManifest.h"

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
juce::File builtInDataDirectory()
{
    // The sibling ".." is resolved from the folder that holds the test data, so the path climbs
    // two levels: /a/tests/data leads to /a/src/resources/data.
    return juce::File (MAROVISTA_TESTDATA_DIR).getSiblingFile ("..").getChildFile ("src/resources/data");
}

// Serves "KR58_DisplayConfig_json" from "KR58_DisplayConfig.json", as the embedded table would.
class BuiltInFiles
{
public:
    // Reads a file on first request and then serves it from the cache. The returned pointer refers
    // to the cached string; it stays valid as long as this object lives, because adding entries to
    // a std::map does not move the existing ones. A file that cannot be read gives null and size
    // 0.
    const char* lookup (const char* resourceName, int& size)
    {
        auto fileName = juce::String (resourceName).replace ("_json", ".json");
        auto& bytes = cache[fileName.toStdString()];
        // An empty entry means not loaded yet, so a name that failed before is tried again on the
        // next request.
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
    // Runs once per suite rather than once per test, since parsing all configurations is costly
    // and the tests only read them. CatalogueWalk inherits this and so gets its own load.
    static void SetUpTestSuite()
    {
        files = new BuiltInFiles();
        tables = new DisplayConfigTables();
        // Kept through a pointer because juce::Result has no public default constructor. The
        // outcome is stored rather than asserted here, so that one test can report the message.
        loadResult = new juce::Result (tables->loadAll (
            [] (const char* name, int& size) { return files->lookup (name, size); }));
    }

    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of creation, so the tables go before the file contents they
        // were read from.
        delete loadResult;
        delete tables;
        delete files;
    }

    // Dereferences the table at once, so the type has to be one that loadAll has filled, such as
    // those in allModels.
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
        // Six models with three tables each make the eighteen configurations. The numbers are
        // lower bounds, so adding entries does not break the test, while a table that was read
        // only in part does.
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
        // The entry must hold exactly one element, which also makes reading elements[0] valid in
        // the lines below.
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
    // These names are looked up as fixed texts and appear in no effect list, so the walks over the
    // catalogue further down would not notice if one of them were lost.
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
        // 53 is 50 + 3, the on/off switch of module 3, which is the module that effectLists gives
        // to the amplifier names. Kind 6 is the light that shows its state.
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

    // Has to hold before the loop, which uses the same index for both lists and would otherwise
    // run past the end of expected.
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

    // A multiset ignores the order of the elements but still counts duplicates, so a second knob
    // on the same id would fail.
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
    // The ids 11 and 12 are the first two parameters of module 1 by the rule 11 + 6 (m - 1); the
    // button and the light carry the module number 1 itself.
    EXPECT_EQ (kindsAndIds, (std::multiset<std::pair<int, int>> { { 2, 11 }, { 2, 12 }, { 4, 1 }, { 6, 1 } }));
}

TEST_F (BuiltInDisplayConfig, EveryElementIsOfAKindTheModelsEditorBuilds)
{
    // The kinds allowed for each model. An element of another kind in a configuration file fails
    // here, so a new kind needs an entry in this table as well as support in that model's editor.
    const std::map<int, std::set<int>> known {
        { DEVICE_TYPE_TVB550, { 1, 2, 3, 4, 5, 6, 7, 90, 96 } },
        { DEVICE_TYPE_KR58, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 91, 92, 93, 95, 96 } },
        { DEVICE_TYPE_KR58MK2, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 91, 92, 93, 95, 96 } },
        { DEVICE_TYPE_KR916, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 93, 97 } },
        { DEVICE_TYPE_KR212, { 1, 2, 3, 4, 5, 6, 7, 9, 90, 97 } },
        { DEVICE_TYPE_KR580MK2, { 1, 2, 3, 4, 5, 6, 7, 9, 10, 90, 97 } },
    };

    // The two names are captured by initialisers because C++17 does not let a lambda capture
    // structured bindings directly.
    for (const auto& [type, kinds] : known)
        display (type).forEach ([&, type = type, &kinds = kinds] (const juce::String& name, const DisplayConfigEntry& entry) {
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
                // Only kinds 2, 3 and 9 take a value from a range; lights, switches and labels use
                // these fields differently or not at all.
                const bool valued = e->type == 2 || e->type == 3 || e->type == 9;
                if (! valued)
                    continue;
                EXPECT_LT (e->parameter1, e->parameter2) << type << " " << name;
                // A default of -1 means that none is given and is accepted outside the range. With
                // a range of 0 to 100, 0, 50 and 100 pass as well, while 101 fails.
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
                // On the KR models 50 to 61 stand for modules 0 to 11, so the delay's light
                // carries 57. On the TVB-550 the same element would carry a plain module number
                // from 1 to 8.
                if (type == DEVICE_TYPE_TVB550)
                    EXPECT_TRUE (e->midiCC >= 1 && e->midiCC <= 8) << name;
                else
                    EXPECT_TRUE (e->midiCC >= 50 && e->midiCC <= 61) << type << " " << name;
            }
        });
}

TEST_F (BuiltInDisplayConfig, EveryPictureNameIsAResourceName)
{
    // Accepts the form in which embedded pictures are named: "Knob_6_png" passes, "Knob_6.png" and
    // names with spaces do not. An empty name passes too, because many pictures are optional;
    // where one is required, the caller tests for it separately.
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
                // Kind 95 may name a numbered series of pictures through the pattern %04d, so the
                // name is checked as it reads with number 0000 filled in.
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
    // Counted because forEach on an empty table would run none of the checks and the test would
    // pass without having looked at anything.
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
    // The same values are expected of both models, so a placement changed in one file has to be
    // changed in the other. Fractions such as 0.8 have no exact binary form and are compared with
    // a tolerance; whole numbers such as -71 are compared exactly.
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 })
    {
        auto* jazz = tables->getAmpCabinetConfig (type, "1. JAZZ CLEAN");
        ASSERT_NE (jazz, nullptr);
        EXPECT_EQ (jazz->image, "Amp_Jazz_Clean_png");
        EXPECT_TRUE (jazz->imageHead.isEmpty());
        EXPECT_FLOAT_EQ (jazz->scale, 0.8f);
        EXPECT_FLOAT_EQ (jazz->y, 0.9254f);   // beside a cabinet, on its floor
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
        // The cabinet borrows the picture of an amplifier, which is why sameAmp must be 0 here
        // although the image name suggests a pair.
        EXPECT_EQ (gb412->image, "Amp_Marshall_Plexi_100_png");
        EXPECT_EQ (gb412->sameAmp, 0);
        EXPECT_EQ (gb412->yHead, -65.0f);

        auto* db810 = tables->getAmpCabinetConfig (type, "13. AGL DB810");
        ASSERT_NE (db810, nullptr);
        EXPECT_EQ (db810->yHead, -69.0f);
        EXPECT_FLOAT_EQ (db810->smallHead, 0.35f);

        EXPECT_EQ (tables->getAmpCabinetConfig (type, "USER")->image, "_Amp_Custom_png");
        EXPECT_EQ (tables->getAmpCabinetConfig (type, "COLLECTION")->image, "_Amp_Collection_png");
        auto* nam = tables->getAmpCabinetConfig (type, "NAM");
        EXPECT_EQ (nam->image, "Amp_nam_loader2_png");
        // Head and cabinet name the same picture for this entry, unlike the Plexi above, which has
        // a separate head picture.
        EXPECT_EQ (nam->imageHead, "Amp_nam_loader2_png");
        EXPECT_EQ (nam->yHead, -67.0f);
    }

    // Both models hold the same 64 amplifier and cabinet pictures: the later KR58MK2
    // amplifiers have none, so their cabinet is shown alone.
    EXPECT_EQ (tables->getAmpCabinetTable (DEVICE_TYPE_KR58)->size(), 64);
    EXPECT_EQ (tables->getAmpCabinetTable (DEVICE_TYPE_KR58MK2)->size(), 64);
    // A name without a record gives null rather than some default entry.
    EXPECT_EQ (tables->getAmpCabinetConfig (DEVICE_TYPE_KR58MK2, "39. PV 5150"), nullptr);
}

//==============================================================================
// Walks the effect-model catalogue of every model.

namespace
{
// Pairs the port name under which a device appears with the type that setDevice must derive from
// it.
struct ConnectedModel
{
    const char* portName;
    int deviceType;
};

const ConnectedModel connectedModels[] = {
    { "PEL KR-58", DEVICE_TYPE_KR58 },        { "PEL KR-58 MKII", DEVICE_TYPE_KR58MK2 },
    { "PEL KR-916", DEVICE_TYPE_KR916 },      { "PEL KR-212", DEVICE_TYPE_KR212 },
    { "PEL KR-580V2", DEVICE_TYPE_KR580MK2 }, { "PEL TVB-550", DEVICE_TYPE_TVB550 },
};

// A list of the catalogue with the modules of the blocks that show it: a swapped block
// shows another module's list but edits its own module's parameters.
struct ListOnBlocks
{
    // Points into the ModelerConfig instance, so a list may be used only until deleteInstance is
    // called.
    const juce::StringArray* names;
    // The list's own module has to come first, because the TVB-550 check uses only the front
    // element.
    std::vector<int> blocks;
};

// Modules are counted from 0. A list with two numbers can be shown by either block: efxNames
// belongs to module 2 but also appears on module 6, and modNames the other way round. The volume
// names sit on module 11 in the KR-58 family and on module 10 elsewhere.
std::vector<ListOnBlocks> effectLists (const ModelerConfig& c, int deviceType)
{
    const bool kr58Family = deviceType == DEVICE_TYPE_KR58 || deviceType == DEVICE_TYPE_KR58MK2;
    return {
        { &c.wahNames, { 0 } },       { &c.cmpNames, { 1 } },       { &c.efxNames, { 2, 6 } },
        { &c.efxNames2, { 1 } },      { &c.efxNames3, { 6 } },      { &c.ampNames, { 3 } },
        { &c.eqNames, { 4 } },        { &c.nrNames, { 5 } },        { &c.modNames, { 6, 2 } },
        { &c.modNames2, { 2 } },      { &c.dlyNames, { 7 } },       { &c.dlyNames2, { 8 } },
        { &c.rvbNames, { 8 } },       { &c.srNames, { 10 } },       { &c.volNames, { kr58Family ? 11 : 10 } },
    };
}

// Parameters each module has, per model family.
int parameterCount (int deviceType, int module)
{
    // Indexed by module number from 0 to 11 without a range check. The two zeros at the end of the
    // other tables stand for module 11, which is given a list only in the KR-58 family.
    static const int kr58[] = { 2, 4, 6, 8, 12, 4, 6, 8, 4, 6, 3, 2 };
    static const int kr212[] = { 2, 4, 6, 8, 12, 4, 6, 8, 4, 6, 4, 0 };
    static const int kr916[] = { 2, 4, 6, 8, 12, 4, 6, 8, 4, 6, 2, 0 };
    switch (deviceType)
    {
        case DEVICE_TYPE_KR58:
        case DEVICE_TYPE_KR58MK2: return kr58[module];
        case DEVICE_TYPE_KR916: return kr916[module];
        default: return kr212[module]; // KR212 and KR580MK2 both give module 10 four parameters
    }
}

// Switches that turn the whole module on and off carry 50 + module on the KR family and
// the module number (1-10) on the TVB-550; every other valued control drives a parameter.
bool drivesAParameter (const DisplayElement& e, bool tvb)
{
    switch (e.type)
    {
        // These kinds drive a parameter whenever they carry a number at all; -1 means that none is
        // assigned.
        case 2: case 3: case 5: case 9: case 90: case 95: return e.midiCC != -1;
        // A switch may do either job, and its number decides. On a KR model 57 switches module 7
        // and gives false, while 3 sets a parameter and gives true. On the TVB-550 numbers up to
        // 10 are modules, so 7 gives false and 11 gives true.
        case 4: case 6: case 7: return tvb ? e.midiCC > 10 : (e.midiCC >= 0 && e.midiCC < 50);
        default: return false;
    }
}

class CatalogueWalk : public BuiltInDisplayConfig
{
protected:
    // The catalogue is a single shared instance that remembers the selected device, so it is
    // dropped after each test to let the next one start afresh.
    void TearDown() override { ModelerConfig::deleteInstance(); }
};
} // namespace

TEST_F (CatalogueWalk, EveryEffectModelNameOfEveryModelHasADisplayEntry)
{
    for (const auto& model : connectedModels)
    {
        auto& catalogue = *ModelerConfig::getInstance();
        catalogue.setDevice (model.portName);
        // Fatal on purpose: if the port name were taken for another device, the loops below would
        // compare that device's names with the wrong table.
        ASSERT_EQ (catalogue.getDeviceType(), model.deviceType);

        int names = 0;
        for (const auto& list : effectLists (catalogue, model.deviceType))
            for (const auto& name : *list.names)
            {
                // Empty places in a list and the name BYPASS are not effect models and need no
                // entry.
                if (name.isEmpty() || name == "BYPASS")
                    continue;
                ++names;
                EXPECT_NE (tables->getDisplayConfig (model.deviceType, name), nullptr)
                    << model.portName << " has no entry for " << name;
            }
        // Makes sure the lists were really filled; with empty lists the loops would check nothing.
        EXPECT_GT (names, 60) << model.portName;
    }
}

TEST_F (CatalogueWalk, EveryAmplifierCabinetAndMicrophoneHasAPicture)
{
    for (const auto& model : connectedModels)
    {
        auto& catalogue = *ModelerConfig::getInstance();
        catalogue.setDevice (model.portName);

        // Starts at 1, so the first place of the list is left out. The index is also needed below,
        // where the amplifiers without a picture are told apart by their position in the list.
        for (int i = 1; i < catalogue.ampNames.size(); ++i)
        {
            const auto& name = catalogue.ampNames[i];
            // The later KR58MK2 amplifiers have no picture: their cabinet shows alone.
            if (name.isEmpty() || (model.deviceType == DEVICE_TYPE_KR58MK2 && i >= 39))
                continue;
            EXPECT_NE (tables->getAmpCabinetConfig (model.deviceType, name), nullptr) << model.portName << " " << name;
        }
        for (const auto& name : catalogue.cabNames)
        {
            if (name.isNotEmpty() && name != "BYPASS")
            {
                EXPECT_NE (tables->getAmpCabinetConfig (model.deviceType, name), nullptr)
                    << model.portName << " " << name;
            }
        }
        for (const auto& name : catalogue.micNames)
            EXPECT_NE (tables->getMicDisplayConfig (model.deviceType, name), nullptr) << model.portName << " " << name;
    }

    // These two cabinet names are checked by themselves, as the walk over cabNames does not supply
    // them.
    for (const char* customCabinet : { "CT Britv 30", "CT Bogv 30" })
        EXPECT_NE (tables->getAmpCabinetConfig (DEVICE_TYPE_TVB550, customCabinet), nullptr);
}

namespace
{
/** The text each manifest picture prints (its caption=, "-" for none), by resource name. */
std::map<juce::String, juce::String> printedCaptions()
{
    std::map<juce::String, juce::String> captions;
    for (const auto& [resource, options] : testsupport::manifestOptions())
        if (options.containsKey ("caption"))
            captions[resource] = options["caption"] == "-" ? juce::String() : options["caption"];
    return captions;
}

juce::String withoutListNumber (const juce::String& name)
{
    // Removes the number only if the part before the first ". " consists of digits: "10. PLEXI
    // 100" becomes "PLEXI 100" and "USER" stays. The test for ". " is needed because a name made
    // of digits alone would otherwise be cut down to nothing.
    const auto number = name.upToFirstOccurrenceOf (". ", false, false);
    return name.contains (". ") && number.containsOnly ("0123456789") ? name.fromFirstOccurrenceOf (". ", false, false)
                                                                     : name;
}

/** name stands in text as whole words. */
bool printsName (const juce::String& text, const juce::String& name)
{
    // Ignores case and tries every place where the name occurs, since the first may be part of a
    // longer word. Looking for "JZ120" in "JZ1200 JZ120", the match at 0 is dropped because a
    // digit follows, and the one at 7 counts because the text ends there.
    for (int at = text.indexOfIgnoreCase (name); at >= 0; at = text.indexOfIgnoreCase (at + 1, name))
    {
        const auto end = at + name.length();
        if ((at == 0 || ! juce::CharacterFunctions::isLetterOrDigit (text[at - 1]))
            && (end == text.length() || ! juce::CharacterFunctions::isLetterOrDigit (text[end])))
            return true;
    }
    return false;
}
} // namespace

// A cabinet is shown with whatever amplifier the preset uses, so its picture (often an
// amplifier's own) prints no amplifier's name the cabinet does not carry itself.
TEST_F (CatalogueWalk, NoCabinetPicturePrintsAnotherAmplifiersName)
{
    // Gathered from all models before any cabinet is looked at, because a picture may print the
    // name of an amplifier that belongs to a different model. List numbers are removed, as the
    // same amplifier can have another place in another list.
    std::set<juce::String> amplifiers;
    for (const auto& model : connectedModels)
    {
        ModelerConfig::getInstance()->setDevice (model.portName);
        for (const auto& name : ModelerConfig::getInstance()->ampNames)
            if (name.isNotEmpty() && name != "BYPASS")
                amplifiers.insert (withoutListNumber (name));
    }
    ASSERT_GT (amplifiers.size(), 40u);

    const auto captions = printedCaptions();
    int cabinets = 0;
    for (const auto& model : connectedModels)
    {
        auto& catalogue = *ModelerConfig::getInstance();
        catalogue.setDevice (model.portName);
        // A copy, so that the two names added for the TVB-550 do not end up in the shared
        // catalogue.
        auto names = catalogue.cabNames;
        if (model.deviceType == DEVICE_TYPE_TVB550)
            names.addArray ({ "CT Britv 30", "CT Bogv 30" });
        for (const auto& name : names)
        {
            const auto* entry = tables->getAmpCabinetConfig (model.deviceType, name);
            // Cabinets without a record are passed over here, since the test before this one
            // already reports them.
            if (entry == nullptr)
                continue;
            ++cabinets;
            const auto caption = captions.find (entry->image);
            // A picture without a stated caption stops the test, because nothing could be said
            // about what it prints; it also guards the use of the iterator below.
            ASSERT_NE (caption, captions.end()) << model.portName << " " << name << ": " << entry->image;
            // Fails only if the picture prints the amplifier's name and the cabinet's own name
            // does not contain it. A caption with "PLEXI 100" would be wrong for "7. GB412" but
            // right for a cabinet that has those words in its name.
            for (const auto& amplifier : amplifiers)
                EXPECT_FALSE (printsName (caption->second, amplifier) && ! printsName (name, amplifier))
                    << model.portName << " cabinet " << name << " shows " << entry->image << " printing \""
                    << caption->second << "\"";
        }
    }
    EXPECT_GT (cabinets, 150);
}

TEST_F (CatalogueWalk, ControlsDriveOnlyParametersEveryBlockShowingTheModelHas)
{
    for (const auto& model : connectedModels)
    {
        auto& catalogue = *ModelerConfig::getInstance();
        catalogue.setDevice (model.portName);
        const bool tvb = model.deviceType == DEVICE_TYPE_TVB550;

        for (const auto& list : effectLists (catalogue, model.deviceType))
            for (const auto& name : *list.names)
            {
                auto* entry = tables->getDisplayConfig (model.deviceType, name);
                // A name without an entry is left to the test that demands one, so one gap does
                // not show up as two failures.
                if (entry == nullptr || name == "BYPASS")
                    continue;
                for (auto* e : entry->elements)
                {
                    if (! drivesAParameter (*e, tvb))
                        continue;
                    // The TVB-550 swaps no blocks: each list is shown by its own module only.
                    const auto blocks = tvb ? std::vector<int> { list.blocks.front() } : list.blocks;
                    // An effect shown on two blocks is edited with the parameters of whichever
                    // block shows it, so its controls have to fit both.
                    for (int block : blocks)
                    {
                        if (tvb)
                        {
                            // Parameter ids of module m are 11 + 6 (m - 1) onwards, six of them.
                            const int first = 11 + 6 * (block - 1);
                            EXPECT_TRUE (e->midiCC >= first && e->midiCC < first + 6)
                                << name << " drives id " << (int) e->midiCC << " on module " << block;
                        }
                        else
                        {
                            // Parameters are numbered from 0 within the module, so the limit
                            // itself is already too high: a module with six parameters accepts 0
                            // to 5.
                            EXPECT_LT ((int) e->midiCC, parameterCount (model.deviceType, block))
                                << model.portName << " " << name << " on module " << block;
                        }
                    }
                }
            }
    }
}

TEST_F (BuiltInDisplayConfig, EveryCaptionKeyIsAKeyOfTheLanguageFiles)
{
    // The language files are "key"="text" lines; a key they lack would show as itself.
    juce::StringArray lines;
    builtInDataDirectory().getChildFile ("language_en.txt").readLines (lines);
    std::set<juce::String> keys;
    // Takes the text between the first two quotation marks, so "DLY_RATE"="Rate" yields DLY_RATE.
    // Lines that do not start with a quotation mark are skipped.
    for (const auto& line : lines)
        if (line.startsWithChar ('"'))
            keys.insert (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    // If the file could not be read the set would be empty, and stopping here reports that once
    // instead of once for each element with a key.
    ASSERT_GT (keys.size(), 200u);

    for (int type : allModels)
        display (type).forEach ([&, type] (const juce::String& name, const DisplayConfigEntry& entry) {
            for (auto* e : entry.elements)
                EXPECT_TRUE (e->languageKey.isEmpty() || keys.count (e->languageKey) == 1)
                    << type << " " << name << " key " << e->languageKey;
        });
}
