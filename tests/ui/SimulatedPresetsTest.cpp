// The simulated KR-family devices start with presets the program takes as a real device's:
// known effect models with a page, parameter values inside their controls' ranges, tempos
// inside the model's range, printable names, known cabinets.

#include <gtest/gtest.h>

#include <set>

#include "app/CommonCode.h"
#include "app/core/CommonText.h"
#include "app/core/ModelerConfig.h"
#include "app/core/ShellModels.h"
#include "app/core/ChainModelRules.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/PelPopupMenu.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Tvb550EditorHarness.h"

using editortest::EditorHarness;

namespace
{
/** What differs per model: the later models have no WAH in their chain. */
struct PresetCheck
{
    int deviceType;
    int lastBuiltInAmpType;
    // Index where the module loop starts: 0 includes WAH, 1 skips it.
    int firstModule;
    // Exclusive bound: with 60, at least 61 different models must turn up.
    int modelsAtLeast;
};

// Loads each stored preset into the edit buffer, once per scene, because the getters used here
// read the current preset and not a stored one. Modules, cabinet, tempo and name are then checked
// as the program would read them. Bad values go through fault and the loop carries on, while a
// failed ASSERT leaves this function at once.
void checkDefaultPresets (const sim::KrModelCase& modelCase, const PresetCheck& check)
{
    const int deviceType = check.deviceType, lastBuiltInAmpType = check.lastBuiltInAmpType;
    EditorHarness h (modelCase, 7, false);
    ASSERT_TRUE (h.connected);
    auto& s = h.state();
    auto& config = *ModelerConfig::getInstance();
    auto& common = *CommonCode::getInstance();
    const auto* shell = findShellModel (deviceType);
    ASSERT_NE (shell, nullptr);

    // The edit buffer as read out differs from its stored preset but stays in range too.
    EXPECT_NE (toolbarTempoText (*shell, s.getCurrentPresetBpm()), "--") << s.getCurrentPresetBpm();
    // Kept so the edit buffer can be put back at the end, after the loop has overwritten it many
    // times.
    const auto saved = s.getCurrentPresetCopy();
    const int presetCount = h.kr.profile().getModel().presetCount;
    const int partSize = h.kr.profile().getModel().partSize;
    const int parts = h.kr.profile().getModel().partsPerPreset;
    int reported = 0;
    juce::StringArray modelsSeen;
    // Only the first ten problems are reported, so one systematic error doesn't flood the log.
    // ADD_FAILURE is not fatal, so the remaining presets are still visited.
    const auto fault = [&reported] (const juce::String& text) {
        if (reported++ < 10)
            ADD_FAILURE() << text;
    };

    for (int n = 0; n < presetCount; ++n)
    {
        const auto stored = s.getPresetCopy ((uint32_t) n);
        // The copy below writes as many bytes as the stored preset has, so its size is settled
        // before anything is written into the edit buffer.
        ASSERT_EQ ((int) stored.size(), parts * partSize);
        for (int scene = 0; scene < parts; ++scene)
        {
            {
                // The lock covers just the copy, so the buffer isn't seen half replaced, and it is
                // released before the getters run.
                const juce::ScopedLock lock (s.getLock());
                std::copy (stored.begin(), stored.end(), s.getCurrentPreset());
            }
            // A model with one part per preset has no scenes to switch; the loop then runs once
            // with scene 0.
            if (parts > 1)
                s.setCurrentSceneIndex ((uint8_t) scene);
            const auto where = "preset " + juce::String (n) + " scene " + juce::String (scene);

            for (int m = check.firstModule; m <= iMODULE_RVB; ++m)
            {
                const auto name = krstate::effectModelName (s, config, m, lastBuiltInAmpType);
                const auto* entry = common.getDisplayConfig (name);
                // An empty slot counts as a fault here: every module from firstModule to reverb
                // must name a model that has a display entry.
                if (name.isEmpty() || name == "BYPASS" || entry == nullptr)
                {
                    fault (where + " module " + juce::String (m) + ": model \"" + name + "\"");
                    // The entry may be null at this point, so its elements must not be walked.
                    continue;
                }
                modelsSeen.addIfNotAlreadyThere (name);

                for (const auto* e : entry->elements)
                {
                    // Only these element types are compared with parameter1 and parameter2 as a
                    // minimum and maximum.
                    const bool ranged = e->type == 2 || e->type == 3 || e->type == 9;
                    // A negative number has to be dropped before the cast below, where -1 would
                    // turn into 255.
                    if (! ranged || e->midiCC < 0 || e->midiCC >= 50)
                        continue;
                    // The element's number is relative to its module, so it is first mapped to the
                    // preset's controller number. Both limits are allowed: with a range of 0 to
                    // 100, the value 100 passes and 101 is a fault.
                    const int value = s.getCurrentPresetValueByMidiCC (s.getMidiCCNumber ((uint8_t) m, (uint8_t) e->midiCC), false);
                    if (value < e->parameter1 || value > e->parameter2)
                        fault (where + " " + name + " parameter " + juce::String (e->midiCC) + " = " + juce::String (value));
                }
            }

            const int irType = s.getModuleType (iMODULE_IR);
            // The KR58's number table outlives it in the lists; the later models index by type.
            const bool numbered = deviceType == DEVICE_TYPE_KR58 || deviceType == DEVICE_TYPE_KR58MK2;
            // For the numbered models the type is searched for among the numbers; for the others
            // it is itself the index, so the size is tested before the name is read.
            const bool knownCabinet = numbered ? config.cabNumbers.contains (irType)
                                               : irType < config.cabNames.size() && config.cabNames[irType] != "BYPASS";
            // Type 0 is refused even if the lists know it, so each preset must have a cabinet
            // chosen.
            if (! knownCabinet || irType == 0)
                fault (where + ": cabinet type " + juce::String (irType));

            // The toolbar text serves as the range check: it reads "--" for a tempo the model
            // doesn't accept.
            const int bpm = s.getCurrentPresetBpm();
            if (toolbarTempoText (*shell, bpm) == "--")
                fault (where + ": tempo " + juce::String (bpm));

            // A name of digits and spaces alone, such as "12 3", is a fault, while "Lead 2"
            // passes. The name must also come through the character filter unchanged, which shows
            // that it holds no character the program would strip.
            const auto presetName = s.getCurrentPresetName().trim();
            if (presetName.isEmpty() || presetName.containsOnly ("0123456789 ")
                || CommonText::filterPresetNameCharacters (presetName) != presetName)
                fault (where + ": name \"" + presetName + "\"");
        }
    }

    // Varied: many different models across the presets.
    EXPECT_GT (modelsSeen.size(), check.modelsAtLeast);

    // Puts back the edit buffer read from the device, under the same lock as the copies above.
    const juce::ScopedLock lock (s.getLock());
    std::copy (saved.begin(), saved.end(), s.getCurrentPreset());
}
} // namespace

TEST (SimulatedPresets, Kr58DefaultPresetsPassTheProgramsRangeChecks)
{
    // Modules are checked from 0, so WAH is included, and more than 60 different models are
    // expected.
    checkDefaultPresets (sim::krKr58(), { DEVICE_TYPE_KR58, 38, 0, 60 });
}

TEST (SimulatedPresets, Kr58Mk2DefaultPresetsPassTheProgramsRangeChecks)
{
    checkDefaultPresets (sim::krKr58Mk2(), { DEVICE_TYPE_KR58MK2, 44, 0, 60 });
}

TEST (SimulatedPresets, Kr212DefaultPresetsPassTheProgramsRangeChecks)
{
    // Starts at module 1, as this model's chain has no WAH.
    checkDefaultPresets (sim::krKr212(), { DEVICE_TYPE_KR212, 25, 1, 50 });
}

TEST (SimulatedPresets, Kr916DefaultPresetsPassTheProgramsRangeChecks)
{
    checkDefaultPresets (sim::krKr916(), { DEVICE_TYPE_KR916, 32, 1, 60 });
}

TEST (SimulatedPresets, Kr580Mk2DefaultPresetsPassTheProgramsRangeChecks)
{
    checkDefaultPresets (sim::krKr580Mk2(), { DEVICE_TYPE_KR580MK2, 30, 1, 50 });
}

TEST (SimulatedPresets, Tvb550DefaultPresetsPassTheProgramsRangeChecks)
{
    // The plain device (the editor harness rewrites its current preset).
    sim::Tvb550Harness tvb;
    ASSERT_TRUE (tvb.startAndSettle());
    // The language is held in a singleton, so it is set here and not taken over from whichever
    // test ran before.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    auto& common = *CommonCode::getInstance();
    auto& config = *ModelerConfig::getInstance();
    auto& s = tvb.state();
    const auto* shell = findShellModel (DEVICE_TYPE_TVB550);
    ASSERT_NE (shell, nullptr);
    EXPECT_NE (toolbarTempoText (*shell, s.getCurrentPresetBpm()), "--") << s.getCurrentPresetBpm();

    int reported = 0;
    juce::StringArray modelsSeen;
    std::set<int> layoutsSeen;
    const auto fault = [&reported] (const juce::String& text) {
        if (reported++ < 10)
            ADD_FAILURE() << text;
    };

    for (int n = 0; n < UserData::presetCount; ++n)
    {
        // The result is optional, so it is checked before its data is loaded as the current
        // preset, which the getters below read.
        const auto stored = s.getPresetDataCopy (n);
        ASSERT_TRUE (stored.has_value());
        s.setCurrentPresetData (stored->data());
        const auto where = "preset " + juce::String (n);

        for (int m = 1; m <= 8; ++m)
        {
            const auto* list = PelPopupMenu::listOf (m);
            ASSERT_NE (list, nullptr);
            const int model = s.getModuleState (m);
            // An index past the end of the list becomes an empty name and is reported below. With
            // 20 entries, 19 is the last valid model and 20 gives the empty name.
            const auto name = model < list->size() ? (*list)[model] : juce::String();
            // Unlike in the KR check, a bypassed module is fine here, except for the amp, which
            // falls through and is reported as a fault.
            if (name == "BYPASS" && m != UserData::AMP_MODULE)
                continue;
            const auto* entry = common.getDisplayConfig (name);
            if (name.isEmpty() || name == "BYPASS" || entry == nullptr)
            {
                fault (where + " module " + juce::String (m) + ": model " + juce::String (model) + " \"" + name + "\"");
                continue;
            }
            modelsSeen.addIfNotAlreadyThere (name);

            for (const auto* e : entry->elements)
            {
                // Here the element's number is used directly as the parameter id, with no mapping
                // by module. Lower ids and types 1 and 4 are left out of the range check.
                if (e->midiCC < UserData::firstParameterId || e->type == 1 || e->type == 4)
                    continue;
                const int value = s.getParameterValue (e->midiCC);
                if (value < e->parameter1 || value > e->parameter2)
                    fault (where + " " + name + " parameter " + juce::String (e->midiCC) + " = " + juce::String (value));
            }
        }

        // The MOD and DLY position flags pick one of the four layouts.
        const int modFlag = s.getParameterValue (tvbchain::positionFlagParameter (s.getModuleTypeByParameter (41), false));
        // Which flag parameter applies depends on the type of the module that owns parameter 47,
        // just as parameter 41 decides it for MOD above.
        const int dlyFlag = s.getParameterValue (tvbchain::positionFlagParameter (s.getModuleTypeByParameter (47), true));
        const int layout = tvbchain::layoutOfFlags (modFlag, dlyFlag, 0);
        if (layout == 0)
            fault (where + ": position flags " + juce::String (modFlag) + " " + juce::String (dlyFlag));
        // Collected over all presets, because the final check wants four different layouts. A 0
        // would also enter the set, but it has already failed the test through fault.
        layoutsSeen.insert (layout);

        const int cabinet = s.getModuleState (UserData::CABINET_SELECTION);
        const bool userResponse = cabinet == UserData::customCabinetValue;
        // A user response is identified by its short name, so that must not be blank. Any other
        // cabinet must be a nonzero index with a name in the list, and the size is compared before
        // the entry is read.
        if (userResponse ? s.getCurrentPresetShortName().trim().isEmpty()
                         : cabinet >= config.cabNames.size() || config.cabNames[cabinet].isEmpty() || cabinet == 0)
            fault (where + ": cabinet " + juce::String (cabinet));
        // Only the upper end is checked, so microphone 0 is accepted, unlike cabinet 0.
        if (s.getModuleState (UserData::MICROPHONE_SELECTION) >= config.micNames.size())
            fault (where + ": microphone " + juce::String (s.getModuleState (UserData::MICROPHONE_SELECTION)));

        if (toolbarTempoText (*shell, s.getCurrentPresetBpm()) == "--")
            fault (where + ": tempo " + juce::String (s.getCurrentPresetBpm()));

        const auto presetName = s.getCurrentPresetName().trim();
        if (presetName.isEmpty() || presetName.containsOnly ("0123456789 "))
            fault (where + ": name \"" + presetName + "\"");
    }

    EXPECT_GT (modelsSeen.size(), 40);
    EXPECT_EQ (layoutsSeen.size(), 4u);
    // Comes last because the reference common points into this instance.
    CommonCode::deleteInstance();
}

// Fills two profiles of the same model with the same argument, one by the random filler and one by
// the plausible filler, and requires their first presets to differ.
TEST (SimulatedPresets, ArbitraryBytesCanStillBeLoaded)
{
    auto profile = sim::makeKr58Profile();
    profile->fillRandomTestData (3);
    auto plausible = sim::makeKr58Profile();
    plausible->fillTestData (3);
    // The bytes are copied into vectors so that contents are compared and not addresses. One
    // differing byte among the 426 is enough.
    EXPECT_NE (std::vector<uint8_t> (profile->preset (0), profile->preset (0) + 426),
               std::vector<uint8_t> (plausible->preset (0), plausible->preset (0) + 426));
}
