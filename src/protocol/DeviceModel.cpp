#include "protocol/DeviceModel.h"

#include "protocol/PresetLayout.h"

using namespace presetlayout;

namespace
{
using Block = DeviceModel::ParameterBlock;
using Extra = DeviceModel::ExtraEntry;
using Target = DeviceModel::ExtraTarget;
using Incoming = DeviceModel::IncomingEntry;
using Action = DeviceModel::IncomingAction;

constexpr int kr58AllPresetFileSize = 1267456;
constexpr int kr212AllPresetFileSize = 302472;
constexpr int kr916AllPresetFileSize = 1113088;
constexpr int kr580mk2AllPresetFileSize = 311544;

/** Module-number bits of a head-byte change-flag set. */
constexpr uint16_t moduleBit (int module) noexcept { return static_cast<uint16_t> (1u << module); }

/** Controller-table blocks of the 142-byte parts, one per module in module order. */
std::vector<Block> kr58ParameterBlocks()
{
    return { { MODULE_WAH, 12, 13, 2 }, { MODULE_CMP, 14, 16, 4 }, { MODULE_EFX, 18, 21, 6 },
             { MODULE_AMP, 24, 28, 8 }, { MODULE_EQ, 32, 37, 12 }, { MODULE_NR, 44, 50, 4 },
             { MODULE_MOD, 48, 55, 6 }, { MODULE_DLY, 54, 62, 8 }, { MODULE_RVB, 62, 71, 4 },
             { MODULE_IR, 66, 76, 6 },  { MODULE_SR, 72, 83, 3 },  { MODULE_VOL, 75, 87, 2 } };
}

/** What a control change from a KR58 or KR58MK2 does besides the preset edit. */
std::vector<Incoming> kr58IncomingEntries()
{
    return { { 78, Action::selectModule, 0 }, { 80, Action::scene, 0 },     { 81, Action::drumByte, 0 },
             { 82, Action::drumByte, 1 },     { 83, Action::drumByte, 2 },  { 84, Action::looperByte, 0 },
             { 85, Action::looperState, 1 } };
}

DeviceModel makeKr58()
{
    DeviceModel m {};
    m.name = "KR58";
    m.deviceType = DEVICE_TYPE_KR58;
    m.portName = "PEL KR-58";
    m.storageFolder = "PEL/KR58";

    m.presetCount = 128;
    m.userPresetCount = 0;
    m.partSize = kr58PartSize;
    m.partsPerPreset = kr58ScenesPerPreset;
    m.systemSetSize = 26;
    m.deviceStateSize = 5;
    m.midiTableSize = 86;
    m.collectionSlots = 24;
    m.nameLength = 16;
    m.irNameLength = 20;
    m.neuralNamesShown = 10;
    m.tempoMin = 40;
    m.tempoMax = 480;
    m.micCabinetTypes = 9;
    m.ownIRType = 20;
    m.collectionIRType = 25;
    m.curvePoints = 600;
    m.moduleOrderLength = 12;
    m.labelBankSize = 4;
    m.allPresetFileSize = kr58AllPresetFileSize;

    m.layout = { /* masterVolume */ 89, /* tempoMode */ 90, /* tempoHigh */ 91, /* tempoLow */ 92,
                 /* linkFlags */ 93,    /* moduleOrder */ 94, /* name */ 106,    /* pedalGroup */ 122,
                 /* pedalGroupLength */ 9, /* pedalSettings */ 122, /* pedalSettingsLength */ 9,
                 /* pedalModule */ -1,  /* moduleLink */ -1, /* moduleOnMasks */ -1, /* chainLayout */ -1,
                 /* cabLevel */ 78,     /* lowCut */ 79,     /* highCut */ 80 };
    m.stateLayout = { /* pedalState */ 2, /* scene */ 3, /* edited */ 4 };
    m.headChangeFlagModules = 0;

    m.parameterBlocks = kr58ParameterBlocks();
    m.midiCCLookup = kr58ParameterBlocks();
    m.extraEntries = { { 79, Target::deviceStateByte, 2, true, true } };
    m.incomingEntries = kr58IncomingEntries();
    m.switchCount = MODULE_COUNT;

    m.hasScenes = true;
    m.hasEditedFlag = true;
    m.hasParameterTags = true;
    m.hasNeuralSlots = true;
    m.hasPedalSet = true;
    m.hasModuleLink = true;
    m.hasUserFactory = true;
    m.hasCpuLoad = true;
    m.hasCurrentPresetSet = true;
    m.hasIRCurveDownload = true;
    m.hasCollectionCurveDownload = true;
    m.postsValuesChanged = true;
    m.editsPostValuesChanged = true;
    m.hasCopyPreset = true;
    m.presetStoredOnDataSub = true;
    m.systemChangedOnAckSub = false;
    m.moduleLinkOnChangeControllers = true;
    m.pedalReplySharedByScenes = true;
    m.pedalSetAcknowledged = true;
    m.moduleLinkReply = DeviceModel::ModuleLinkReply::linkFlags;
    m.factoryDefaultPreset = true;
    m.deviceStateReplyBytes = 5;
    m.loadSelects = DeviceModel::LoadSelects::lastSlotOnly;

    m.presetFiles = { /* extension */ ".kr58patch", /* allFileName */ "KR58AllPatch.kr58patch",
                      /* recordPlaces */ 128, /* presets */ 128, /* curve */ true,
                      /* headerInEmptyRecords */ false,
                      /* cleanedRanges */ { { firstParameterByte, lastTaggedParameterByte } },
                      /* oldLayout */ DeviceModel::OldPresetLayout::kr58Scenes, /* oldPartSize */ 140,
                      /* oldAllFile */ true };
    return m;
}

DeviceModel makeKr58mk2()
{
    DeviceModel m = makeKr58();
    m.name = "KR58MK2";
    m.deviceType = DEVICE_TYPE_KR58MK2;
    m.portName = "PEL KR-58 MKII";
    m.storageFolder = "PEL/KR58MK2";
    m.presetCount = 126;
    m.midiTableSize = 89;
    m.labelBankSize = 3;
    m.layout.tempoMode = -1; // the mode byte is neither written nor read back

    // Three extra controllers address device bytes at the end of the part.
    m.extraEntries.push_back ({ 86, Target::partByte, 131, false, true });
    m.extraEntries.push_back ({ 87, Target::partByte, 132, false, true });
    m.extraEntries.push_back ({ 88, Target::partByte, 133, false, true });

    m.factoryDefaultPreset = false;

    // The all-preset file keeps 128 record places; the last two stay zero.
    m.presetFiles.extension = ".kr58mk2patch";
    m.presetFiles.allFileName = "KR58AllPatch.kr58mk2patch";
    m.presetFiles.presets = 126;
    m.presetFiles.oldLayout = DeviceModel::OldPresetLayout::kr58mk2Scenes;
    return m;
}

DeviceModel makeKr212()
{
    DeviceModel m {};
    m.name = "KR212";
    m.deviceType = DEVICE_TYPE_KR212;
    m.portName = "PEL KR-212";
    m.storageFolder = "PEL/KR212";

    m.presetCount = 72;
    m.userPresetCount = 36;
    m.partSize = 126;
    m.partsPerPreset = 1;
    m.systemSetSize = 22;
    m.deviceStateSize = 3;
    m.midiTableSize = 92;
    m.collectionSlots = 12;
    m.nameLength = 16;
    m.irNameLength = 20;
    m.neuralNamesShown = 0;
    m.tempoMin = 40;
    m.tempoMax = 240;
    m.micCabinetTypes = 26;
    m.ownIRType = 26;
    m.collectionIRType = 27;
    m.curvePoints = 600;
    m.moduleOrderLength = 12;
    m.labelBankSize = 4;
    m.allPresetFileSize = kr212AllPresetFileSize;

    m.layout = { /* masterVolume */ -1, /* tempoMode */ -1, /* tempoHigh */ 91, /* tempoLow */ 92,
                 /* linkFlags */ -1,    /* moduleOrder */ 93, /* name */ 105,    /* pedalGroup */ -1,
                 /* pedalGroupLength */ 0, /* pedalSettings */ -1, /* pedalSettingsLength */ 0,
                 /* pedalModule */ 125, /* moduleLink */ -1, /* moduleOnMasks */ -1, /* chainLayout */ 89,
                 /* cabLevel */ 78,     /* lowCut */ 79,     /* highCut */ 80 };
    m.stateLayout = { /* pedalState */ -1, /* scene */ -1, /* edited */ -1 };
    m.headChangeFlagModules = 0;

    auto blocks = kr58ParameterBlocks();
    blocks.resize (MODULE_SR);
    auto lookup = blocks;

    // Send and return, then patch minimum, maximum, level and level position.
    blocks.push_back ({ MODULE_SR, 72, 83, 2 });
    blocks.push_back ({ MODULE_VOL, 74, 86, 4 });
    m.parameterBlocks = blocks;

    lookup.push_back ({ MODULE_SR, 74, 86, 4 });
    lookup.push_back ({ MODULE_VOL, 0, 0, 0 });
    m.midiCCLookup = lookup;

    m.extraEntries = { { 79, Target::partByte, 125, false, true } };
    m.incomingEntries = { { 78, Action::selectModule, 0 }, { 80, Action::none, 0 },
                          { 81, Action::drumByte, 0 },     { 82, Action::drumByte, 1 },
                          { 83, Action::drumByte, 2 },     { 84, Action::looperByte, 0 },
                          { 85, Action::looperState, 1 },  { 79, Action::pedalSettings, 0 },
                          { 86, Action::systemByte, 20 },  { 87, Action::systemByte, 4 },
                          { 88, Action::systemByte, 5 },   { 89, Action::systemByte, 6 } };
    m.switchCount = MODULE_COUNT;

    m.hasCopyPreset = true;
    m.presetStoredOnDataSub = true;
    m.moduleLinkReply = DeviceModel::ModuleLinkReply::orderOnly;
    m.deviceStateReplyBytes = 2;
    m.loadSelects = DeviceModel::LoadSelects::everySlot;

    // Files cover the 36 user presets, without curves and without older layouts.
    m.presetFiles = { /* extension */ ".kr212patch", /* allFileName */ "KR212AllPatch.kr212patch",
                      /* recordPlaces */ 36, /* presets */ 36, /* curve */ false,
                      /* headerInEmptyRecords */ true, /* cleanedRanges */ {},
                      /* oldLayout */ DeviceModel::OldPresetLayout::none, /* oldPartSize */ 0,
                      /* oldAllFile */ false };
    return m;
}
/** KR916: 128 presets of three 140-byte scene parts, 64 of them user presets; change flags
    in the head bytes of CMP, EFX, MOD and RVB; module-on masks at the end of each part. */
DeviceModel makeKr916()
{
    DeviceModel m {};
    m.name = "KR916";
    m.deviceType = DEVICE_TYPE_KR916;
    m.portName = "PEL KR-916";
    m.storageFolder = "PEL/KR916";

    m.presetCount = 128;
    m.userPresetCount = 64;
    m.partSize = 140;
    m.partsPerPreset = 3;
    m.systemSetSize = 23;
    m.deviceStateSize = 3;
    m.midiTableSize = 85;
    m.collectionSlots = 12;
    m.nameLength = 16;
    m.irNameLength = 20;
    m.neuralNamesShown = 10;
    m.tempoMin = 40;
    m.tempoMax = 240;
    m.micCabinetTypes = 37;
    m.ownIRType = 37;
    m.collectionIRType = 38;
    m.curvePoints = 600;
    m.moduleOrderLength = 12;
    m.labelBankSize = 4;
    m.allPresetFileSize = kr916AllPresetFileSize;

    m.layout = { /* masterVolume */ 88, /* tempoMode */ 89, /* tempoHigh */ 90, /* tempoLow */ 91,
                 /* linkFlags */ -1,    /* moduleOrder */ 93, /* name */ 105,    /* pedalGroup */ 124,
                 /* pedalGroupLength */ 2, /* pedalSettings */ 121, /* pedalSettingsLength */ 5,
                 /* pedalModule */ 125, /* moduleLink */ 92, /* moduleOnMasks */ 134, /* chainLayout */ -1,
                 /* cabLevel */ 78,     /* lowCut */ 79,     /* highCut */ 80 };
    m.stateLayout = { /* pedalState */ -1, /* scene */ 2, /* edited */ -1 };
    m.headChangeFlagModules = moduleBit (MODULE_CMP) | moduleBit (MODULE_EFX) | moduleBit (MODULE_MOD) | moduleBit (MODULE_RVB);

    // Modules 0-9 as on the first generation, two further parameters, then the volume block.
    auto blocks = kr58ParameterBlocks();
    blocks.resize (MODULE_SR);
    blocks.push_back ({ secondGenVolumeModule, 72, 83, 2 });
    blocks.push_back ({ secondGenVolumeModule, 74, 86, 2 });
    m.parameterBlocks = blocks;

    auto lookup = kr58ParameterBlocks();
    lookup.resize (MODULE_SR);
    lookup.push_back ({ secondGenVolumeModule, 74, 86, 2 });
    m.midiCCLookup = lookup;

    // Master volume (read back), then the expression-pedal target (not read back).
    m.extraEntries = { { 76, Target::partByte, 88, false, true }, { 78, Target::partByte, 125, false, false } };
    m.incomingEntries = { { 77, Action::selectModule, 0 }, { 79, Action::scene, 0 },     { 80, Action::drumByte, 0 },
                          { 81, Action::drumByte, 1 },     { 82, Action::drumByte, 2 },  { 83, Action::looperByte, 0 },
                          { 84, Action::looperState, 1 } };
    m.switchCount = MODULE_COUNT;

    m.hasScenes = true;
    m.hasNeuralSlots = true;
    m.hasPedalSet = true;
    m.hasModuleLink = true;
    m.hasCpuLoad = true;
    m.hasCurrentPresetSet = true;
    m.postsValuesChanged = true;
    m.moduleLinkReply = DeviceModel::ModuleLinkReply::linkByte;
    m.deviceStateReplyBytes = 4;
    m.loadSelects = DeviceModel::LoadSelects::everySlot;

    // Preset responses are read without their curve; collection responses with it.
    m.hasIRCurveDownload = false;
    m.hasCollectionCurveDownload = true;

    // Files hold the 64 user presets in 128 record places, without curves; readers strip
    // the tags of the parameter bytes; an older record held one scene part.
    m.presetFiles = { /* extension */ ".kr916patch", /* allFileName */ "KR916AllPatch.kr916patch",
                      /* recordPlaces */ 128, /* presets */ 64, /* curve */ false,
                      /* headerInEmptyRecords */ true,
                      /* cleanedRanges */ { { 12, 36 }, { 49, 87 } },
                      /* oldLayout */ DeviceModel::OldPresetLayout::singlePart, /* oldPartSize */ 140,
                      /* oldAllFile */ false };
    return m;
}

/** KR580MK2: the KR916 design with 72 presets of three 126-byte parts, 36 of them user
    presets; no pedal settings, DSP load or module-on masks; a copy command; the KR212's
    controller-table tail (volume block of four, microphone and AUX IN entries). */
DeviceModel makeKr580mk2()
{
    DeviceModel m = makeKr916();
    m.name = "KR580MK2";
    m.deviceType = DEVICE_TYPE_KR580MK2;
    m.portName = "PEL KR-580V2";
    m.storageFolder = "PEL/KR580MK2";

    m.presetCount = 72;
    m.userPresetCount = 36;
    m.partSize = 126;
    m.systemSetSize = 24;
    m.midiTableSize = 92;
    m.collectionSlots = 24;
    m.allPresetFileSize = kr580mk2AllPresetFileSize;

    m.layout.masterVolume = -1;
    m.layout.tempoMode = -1;
    m.layout.tempoHigh = 91;
    m.layout.tempoLow = 92;
    m.layout.pedalSettings = -1;
    m.layout.pedalSettingsLength = 0;
    m.layout.moduleOnMasks = -1;
    m.headChangeFlagModules = moduleBit (MODULE_CMP) | moduleBit (MODULE_EFX) | moduleBit (MODULE_RVB);

    auto blocks = kr58ParameterBlocks();
    blocks.resize (MODULE_SR);
    blocks.push_back ({ secondGenVolumeModule, 72, 83, 2 });
    blocks.push_back ({ secondGenVolumeModule, 74, 86, 4 });
    m.parameterBlocks = blocks;
    m.midiCCLookup = kr212Model().midiCCLookup;

    m.extraEntries = { { 79, Target::partByte, 125, false, true } };
    m.incomingEntries = kr212Model().incomingEntries;
    m.incomingEntries[1] = { 80, Action::scene, 0 };

    m.hasPedalSet = false;
    m.hasCpuLoad = false;
    m.hasCopyPreset = true;
    m.presetStoredOnDataSub = true;
    m.systemChangedOnAckSub = true;
    m.editsPostValuesChanged = true;
    m.moduleLinkReply = DeviceModel::ModuleLinkReply::orderOnly;

    // Collection responses are read without their curve too (stored with a zero curve).
    m.hasCollectionCurveDownload = false;

    // Files hold the 36 user presets, without curves, clean-up or older layouts.
    m.presetFiles = { /* extension */ ".kr580MK2patch", /* allFileName */ "KR580MK2AllPatch.kr580MK2patch",
                      /* recordPlaces */ 36, /* presets */ 36, /* curve */ false,
                      /* headerInEmptyRecords */ true, /* cleanedRanges */ {},
                      /* oldLayout */ DeviceModel::OldPresetLayout::none, /* oldPartSize */ 0,
                      /* oldAllFile */ false };
    return m;
}
} // namespace

const DeviceModel& kr58Model()
{
    static const DeviceModel model = makeKr58();
    return model;
}

const DeviceModel& kr58mk2Model()
{
    static const DeviceModel model = makeKr58mk2();
    return model;
}

const DeviceModel& kr212Model()
{
    static const DeviceModel model = makeKr212();
    return model;
}

const DeviceModel& kr916Model()
{
    static const DeviceModel model = makeKr916();
    return model;
}

const DeviceModel& kr580mk2Model()
{
    static const DeviceModel model = makeKr580mk2();
    return model;
}
