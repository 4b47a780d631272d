#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

#include "app/core/SharedTypes.h"

/** Everything in which the models of the KR family differ, as data.

    The protocol base (PelMidiTransmissionBase) and the device-state base (UserDataBase)
    ask a model's description instead of testing the model: sizes, slot counts, where the
    interpreted fields of a preset part lie, how the controller table maps onto part bytes,
    what an incoming control change does, and the commands the model knows. A new model of
    the family is a new description plus its thin per-model classes.
*/
struct DeviceModel
{
    /** Parameters of one module addressed through the controller table: table entries
        [firstEntry, firstEntry + count) store into part bytes [firstByte, firstByte + count). */
    struct ParameterBlock
    {
        uint8_t module;     ///< head byte whose effect type selects the parameter tags
        uint8_t firstEntry; ///< first controller-table entry
        uint8_t firstByte;  ///< part byte of the first parameter
        uint8_t count;      ///< number of parameters
    };

    /** Where an extra controller-table entry (not a module parameter) is stored. */
    enum class ExtraTarget : uint8_t
    {
        deviceStateByte,
        partByte
    };

    /** One extra controller-table entry that an edit of the current preset stores. */
    struct ExtraEntry
    {
        uint8_t entry;
        ExtraTarget target;
        uint8_t index;      ///< device-state or part byte
        bool postsChange;   ///< posts "parameter changed" (32) when written
        bool readBack;      ///< getCurrentPresetValueByMidiCC reports it
    };

    /** What a control change from the device does besides editing the preset, by the
        controller-table entry it matches (the first matching row acts). */
    enum class IncomingAction : uint8_t
    {
        none,
        selectModule,
        scene,
        drumByte,      ///< drum block byte index = value
        looperByte,    ///< looper block byte index = value
        looperState,   ///< post 44, then looper byte index = value
        pedalSettings, ///< post 41
        systemByte     ///< system block byte index = value
    };

    struct IncomingEntry
    {
        uint8_t entry;
        IncomingAction action;
        uint8_t index;
    };

    /** Byte offsets of the interpreted fields of a part; -1 where the model has none. */
    struct Layout
    {
        int masterVolume;
        int tempoMode;
        int tempoHigh;
        int tempoLow;
        int linkFlags;
        int moduleOrder;
        int name;
        int pedalGroup;       ///< scene-shared pedal bytes (SYNC_SCENE_PEDAL)
        int pedalGroupLength;
        int pedalSettings;    ///< first pedal byte of the pedal messages (13 01, 13 02)
        int pedalSettingsLength; ///< 9 (twelve wire bytes) or 5 (seven wire bytes)
        int pedalModule; ///< module the expression pedal drives (KR212, KR580MK2)
        int moduleLink;  ///< per-scene module link byte (KR916, KR580MK2)
        int moduleOnMasks; ///< three 16-bit module-on masks, one per scene (KR916)
        int chainLayout; ///< patch-level position (KR212)
        int cabLevel;
        int lowCut;
        int highCut;
    };

    /** Where the device-state block keeps what the device-state reply carries besides
        the preset (byte 0) and the selected module (byte 1); -1 where a model has none. */
    struct StateLayout
    {
        int pedalState;
        int scene;
        int edited;
    };

    /** What the module-link reply (0D 02) updates besides the module order. */
    enum class ModuleLinkReply : uint8_t
    {
        linkFlags, ///< byte 18 is the link flags, shared by every scene (KR58, KR58MK2)
        linkByte,  ///< byte 18 is the current scene's module link byte (KR916)
        orderOnly  ///< byte 18 is not read; the order is shared again (KR580MK2)
    };

    /** A range of part bytes, both ends included. */
    struct ByteRange
    {
        int first;
        int last;
    };

    /** How an older single-preset record (and an all-preset file of them) is brought into
        the current layout on reading. */
    enum class OldPresetLayout : uint8_t
    {
        none,          ///< only the current layout is read
        kr58Scenes,    ///< one part with three scene words becomes three scene parts
        kr58mk2Scenes, ///< the same with the KR58MK2 byte map
        singlePart     ///< one part of the current size is copied into every scene part
    };

    /** Preset files: the record is the preset index, the preset, the impulse-response entry,
        the WAV header, the 2,048 samples and (where curve is set) the 600 curve values. */
    struct PresetFiles
    {
        const char* extension;                ///< ".kr58patch"
        const char* allFileName;              ///< "KR58AllPatch.kr58patch"
        int recordPlaces;                     ///< records an all-preset file holds
        int presets;                          ///< presets exported to and imported from files
        bool curve;                           ///< records carry the display curve (and imports upload it)
        bool headerInEmptyRecords;            ///< fresh record buffers carry the header's constant fields
        std::vector<ByteRange> cleanedRanges; ///< part bytes whose tags the readers strip
        OldPresetLayout oldLayout;
        int oldPartSize;                      ///< preset bytes of an older record
        bool oldAllFile;                      ///< recordPlaces older records are an all-preset file too
    };

    /** Which stored-preset writes select the slot on the device afterwards. */
    enum class LoadSelects : uint8_t
    {
        lastSlotOnly,
        everySlot
    };

    const char* name;          ///< "KR58"
    DeviceType deviceType;
    const char* portName;      ///< "PEL KR-58"
    const char* storageFolder; ///< below Documents: "PEL/KR58"

    // Sizes and counts.
    int presetCount;
    int userPresetCount; ///< 0 when every preset is a user preset (no bank kind)
    int partSize;
    int partsPerPreset;  ///< 3 scene parts, or 1
    int systemSetSize;
    int deviceStateSize;
    int midiTableSize;
    int collectionSlots;
    int nameLength;
    int irNameLength;
    int neuralNamesShown;
    int tempoMin;
    int tempoMax;
    int micCabinetTypes;
    int ownIRType;
    int collectionIRType;
    int curvePoints;
    int moduleOrderLength;
    int labelBankSize;   ///< presets per bank in "%01d%c" labels
    int allPresetFileSize; ///< all-preset file image, for the import buffer

    Layout layout;
    StateLayout stateLayout;

    /** Modules whose head-byte bit 5 is the change flag (bit m for module m); 0 on models
        that keep the change switches in the link flags. */
    uint16_t headChangeFlagModules;

    // Controller table.
    std::vector<ParameterBlock> parameterBlocks;   ///< store and read-back order
    std::vector<ParameterBlock> midiCCLookup;      ///< per module 0..11 for getMidiCCNumber
    std::vector<ExtraEntry> extraEntries;          ///< in store order
    std::vector<IncomingEntry> incomingEntries;    ///< in test order
    uint8_t switchCount;                           ///< entries [0, switchCount) are the module switches

    // Commands and behaviour.
    bool hasScenes;            ///< three scene parts and a current-part pointer
    bool hasEditedFlag;        ///< device-state byte 4
    bool hasParameterTags;     ///< tagged parameters (effect parameter table)
    bool hasNeuralSlots;       ///< commands 58 and query 60
    bool hasPedalSet;          ///< command 13
    bool hasModuleLink;        ///< command 0D
    bool hasUserFactory;       ///< command 17
    bool hasCpuLoad;           ///< command 05
    bool hasCurrentPresetSet;  ///< 0C 01 and the refresh that reads the scene parts back
    bool hasIRCurveDownload;   ///< 11 00 after a changed entry
    bool hasCollectionCurveDownload; ///< 6B 00 after a changed collection entry
    bool postsValuesChanged;   ///< scene, selection, name, order and group changes post 24
    bool editsPostValuesChanged; ///< controller, tempo, volume and change-flag edits post 24 too
    bool hasCopyPreset;        ///< command 07
    bool presetStoredOnDataSub; ///< notification 0B with sub 02 as well as 00
    bool systemChangedOnAckSub; ///< notification 14 with sub 03 as well as 00
    bool moduleLinkOnChangeControllers; ///< control changes 1, 2, 6, 8 read the module link again
    bool pedalReplySharedByScenes; ///< the pedal reply is copied to every scene
    bool pedalSetAcknowledged; ///< 13 01 is answered with 13 03 (else sent once, unanswered)
    ModuleLinkReply moduleLinkReply;
    bool factoryDefaultPreset; ///< presets start as the default preset (else zeros)
    int deviceStateReplyBytes; ///< bytes of the 15 02 reply read from byte 6
    LoadSelects loadSelects;

    PresetFiles presetFiles;

    /** Folder of the cached collection records below Documents ("PEL/KR58/IRCollection"). */
    juce::String collectionFolder() const { return juce::String (storageFolder) + "/IRCollection"; }

    /** Bytes of one whole preset. */
    int presetSize() const noexcept { return partSize * partsPerPreset; }

    /** Last preset slot number. */
    int lastPreset() const noexcept { return presetCount - 1; }
};

/** The three first-generation models. */
const DeviceModel& kr58Model();
const DeviceModel& kr58mk2Model();
const DeviceModel& kr212Model();

/** The two second-generation models. */
const DeviceModel& kr916Model();
const DeviceModel& kr580mk2Model();
