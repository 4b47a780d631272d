#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/AppPreferences.h"
#include "protocol/DeviceModel.h"
#include "protocol/IREntry.h"
#include "protocol/IRFileRecord.h"
#include "protocol/PresetFile.h"
#include "protocol/PresetLayout.h"

/** The device-state design shared by the KR family: one object per model mirrors the
    connected device (identity texts, DSP loads, device-state block, system block, MIDI
    controller table, drum and looper blocks, the current preset and its scene parts, every
    stored preset, the impulse-response entries, the neural-model names and the application
    preferences). The per-model classes (UserDataKR58, ...) pass their DeviceModel and add
    only what is their own.

    Nothing here talks to the device; whoever changes a value sends it.

    Threads: reply checkers and the incoming handler write the object on the MIDI input
    thread, panels read and edit it on the message thread. Every member takes the object's
    lock, so each call is atomic. Members that return a pointer into the object return
    storage that lives as long as the object (it is never reallocated); hold getLock()
    while reading or writing through such a pointer. Notifications the object causes are
    either handed to the message thread (24, after 1 ms) or, for 32, posted by
    setCurrentPresetMidiCCValue after its lock is released; never call that member while
    holding the lock yourself.
*/
class UserDataBase
{
public:
    /** Builds the object with the model's initial values, reads the application
        preferences (writing the settings file back) and builds the preset store. */
    explicit UserDataBase (const DeviceModel& model);
    virtual ~UserDataBase();

    /** The model's description. */
    const DeviceModel& getModel() const noexcept { return model; }

    /** The object's lock (re-entrant). */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Common head, shared by every device-state class.

    /** Second identity text (bytes 36-43 of the device-information reply). */
    virtual juce::String getDeviceName() const;
    virtual void setDeviceName (juce::String name);

    /** Firmware text (bytes 4-35 of the device-information reply). */
    virtual juce::String getFirmwareVersion() const;
    virtual void setFirmwareVersion (juce::String version);

    /** DSP loads. */
    virtual int getCpuLoad1() const;
    virtual void setCpuLoad1 (int load);
    virtual int getCpuLoad2() const;
    virtual void setCpuLoad2 (int load);

    /** Preset number of the device's last current-preset notification (0xFF before one). */
    virtual uint8_t getCurrentPresetNumber() const;
    virtual void setCurrentPresetNumber (uint8_t number);

    /** Flag of the same notification. */
    virtual uint8_t getPresetFlag() const;
    virtual void setPresetFlag (uint8_t flag);

    //==============================================================================
    /** Refills the preset store (default preset or zeros per model) and empties every
        impulse-response entry; the blocks, texts, preferences and neural-model fields stay.
        The storage is never reallocated, so a reply being stored meanwhile cannot write
        into freed memory. Always true. */
    bool initPresetData (const juce::String& portName);

    //==============================================================================
    // Device-state block: 0 current preset, 1 selected module; then as the model's
    // stateLayout says (KR58: 2 pedal state, 3 scene, 4 edited flag; KR916, KR580MK2:
    // 2 scene; KR212: nothing more).

    void setCurrentPresetIndex (uint8_t index);
    uint8_t getCurrentPresetIndex() const;
    void setSelectedModule (uint8_t module);
    uint8_t getSelectedModule() const;
    void setDevicePedalState (uint8_t state);
    uint8_t getDevicePedalState() const;

    /** Stores the scene and points the current part at it (scenes 0-2; others leave the
        part); models with scenes post 24 after 1 ms. */
    void setCurrentSceneIndex (uint8_t scene);
    uint8_t getCurrentSceneIndex() const;

    void setCurrentPresetEdited (uint8_t edited);
    uint8_t isCurrentPresetEdited() const;

    /** 1 while the current preset is a user preset, else 2 (models with a user bank). */
    int getCurrentPresetBank() const;

    /** Copy of the whole device-state block. */
    std::vector<uint8_t> getDeviceStateBlock() const;

    //==============================================================================
    // System-settings block.

    /** Copies the whole block in (systemSetSize bytes). */
    void setSystemSet (const uint8_t* block);

    /** The block (systemSetSize bytes). */
    uint8_t* getSystemSet();

    /** Copy of the block. */
    std::vector<uint8_t> getSystemSetCopy() const;

    /** One byte of the block; out of range reads 0 and writes nothing. */
    uint8_t getSystemByte (int index) const;
    void setSystemByte (int index, uint8_t value);

    void setUsbRecordingLevel (uint8_t level);
    uint8_t getUsbRecordingLevel() const;
    void setUsbPlaybackLevel (uint8_t level);
    uint8_t getUsbPlaybackLevel() const;

    /** Low nibble of byte 17 (0 "Normal", 1 "Reamp", 2 "Dry Out"); the setter keeps the high nibble. */
    void setSystemRoutingMode (uint8_t mode);
    uint8_t getSystemRoutingMode() const;

    /** Bits 4, 5 and 6 of byte 17. */
    void setSystemLoopback (bool on);
    bool getSystemLoopback() const;
    void setSystemWetSyncInput34 (bool on);
    bool getSystemWetSyncInput34() const;
    void setSystemOutputPair34 (bool on);
    bool getSystemOutputPair34() const;

    //==============================================================================
    // Other blocks.

    /** Copies the whole controller table in (midiTableSize bytes). */
    void setMidiCCTable (const uint8_t* table);

    /** The controller table; entry i holds the controller number of function i. */
    uint8_t* getMidiCCTable();

    /** Copy of the controller table. */
    std::vector<uint8_t> getMidiCCTableCopy() const;

    /** The 8-byte drum block and the 4-byte looper block. */
    uint8_t* getDrumLoopState();
    uint8_t* getDrumLoopSettings();

    /** Copies of the drum and looper blocks. */
    std::vector<uint8_t> getDrumBlockCopy() const;
    std::vector<uint8_t> getLooperBlockCopy() const;

    /** Writes bytes [first, first + count) of the drum or looper block (out of range ignored). */
    void setDrumBytes (int first, const uint8_t* values, int count);
    void setLooperBytes (int first, const uint8_t* values, int count);

    static constexpr int drumBlockSize = 8;
    static constexpr int looperBlockSize = 4;

    //==============================================================================
    // Application preferences.

    /** The two preference bytes; callers change them in place (message thread). */
    AppPreferences* getAppPreferences();

    /** Writes the two bytes to the settings file. Message thread. */
    bool saveAppPreferences();

    //==============================================================================
    // Stored presets.

    /** Stored preset n, or null when n is not below the preset count. */
    uint8_t* getPresetData (uint32_t n);

    /** Copies one whole preset into stored preset n; false (nothing written) out of range. */
    bool setPresetData (uint32_t n, const uint8_t* preset);

    /** Copy of stored preset n (empty out of range). */
    std::vector<uint8_t> getPresetCopy (uint32_t n) const;

    /** Exchanges stored presets a and b; false when either is out of range. */
    bool swapPresets (uint32_t a, uint32_t b);

    /** Makes stored preset n the current preset; false when n is already current or out of
        range. Models with scenes go to scene 0, clear the edited flag and post 24 after 1 ms. */
    bool selectPreset (uint8_t n);

    /** Makes n the current preset number and stores the current preset as preset n. */
    void saveCurrentPreset (uint32_t n);

    /** Name of stored preset n (empty out of range). */
    juce::String getPresetName (uint32_t n) const;

    /** Label "%01d%c" of preset n. */
    juce::String getPresetNumberText (int n) const;

    /** Label of preset n for a model, without an object. */
    static juce::String presetNumberText (const DeviceModel& model, int n);

    //==============================================================================
    // Impulse-response entries (numbers out of range are ignored; getters return null or "").

    IREntry* getPresetIREntry (uint8_t n);
    IREntry getPresetIREntryCopy (uint8_t n) const;
    void setPresetIREntry (uint8_t n, const IREntry* entry);
    void clearPresetIREntry (uint8_t n);
    void copyCurrentPresetIREntryTo (uint8_t n);
    void swapPresetIREntries (uint8_t a, uint8_t b);
    void setPresetIRName (uint8_t n, const juce::String& name);
    juce::String getPresetIRName (uint8_t n) const;
    bool hasPresetIR (uint8_t n) const;

    IREntry* getCollectionIREntry (uint8_t n);
    IREntry getCollectionIREntryCopy (uint8_t n) const;
    void setCollectionIREntry (uint8_t n, const IREntry* entry);
    void setCollectionIRName (uint8_t n, const juce::String& name);
    juce::String getCollectionIRName (uint8_t n) const;

    //==============================================================================
    // Cached impulse-response records: one file "IR<n>.bin" per preset slot in the model's
    // folder below Documents ("PEL/KR58") and one per collection slot in its "IRCollection"
    // folder. Taken under the object's lock, so a checker's write and a panel's read never
    // interleave. Slot numbers outside the model read as an empty record and write nothing.

    /** The folder of the preset records and of the collection records. */
    juce::File getPresetIRFolder() const;
    juce::File getCollectionIRFolder() const;

    /** The file of preset record n and of collection record n. */
    juce::File getPresetIRFilePath (uint8_t n) const;
    juce::File getCollectionIRFilePath (uint8_t n) const;

    /** The stored record; all zero when there is none (a shorter file leaves zeros after
        its end). */
    IRFileRecord readPresetIRFile (uint8_t n) const;
    IRFileRecord readCollectionIRFile (uint8_t n) const;

    /** Stores a record under the slot number it holds (written beside, then renamed over
        the old file). False when nothing was written: no record, a slot number outside the
        model, or a failed write (the previous file then stays). */
    bool writePresetIRFile (const IRFileRecord* record);
    bool writeCollectionIRFile (const IRFileRecord* record);

    /** Deletes record n (nothing for a slot outside the model). */
    void deletePresetIRFile (uint8_t n);
    void deleteCollectionIRFile (uint8_t n);

    /** Gives slot n a copy of the current preset's record (none when that record does not
        hold the current preset's response). */
    void moveCurrentPresetIRFileTo (uint8_t n);

    /** Exchanges the records of a and b; a slot whose partner had no response ends without one. */
    void swapPresetIRFiles (uint8_t a, uint8_t b);

    /** Stores the impulse response of a preset-file record as the record of slot n. */
    bool writePresetIRFileFromRecord (uint8_t n, const PresetFileRecord* record);

    /** What follows when collection slot s is applied to the current preset (by a panel, or
        reported by the device): the current preset gets the collection entry, and the
        collection record becomes its preset record. */
    void copyCollectionIRToCurrentPreset (uint8_t s);

    /** Preset takes collection slot s's entry, and the slot's record when the program holds
        it (true). Otherwise the preset's record is dropped and false returned: the caller
        reads the preset's response from the device. */
    bool copyCollectionIRToPreset (uint8_t s, uint8_t preset);

    /** Whether collection slot s holds a response and its record holds that response (the
        same name): only then has the program the slot's samples to give a preset. */
    bool holdsCollectionIR (uint8_t s) const;

    /** The same for preset n. */
    bool holdsPresetIR (uint8_t n) const;

    /** Of the given presets, those whose entry holds a response the program has no record of. */
    juce::Array<int> presetsWithoutTheirResponse (const juce::Array<int>& presets) const;

    //==============================================================================
    // Preset files (the model's layout and sizes; see PresetFile.h).

    /** Writes a single-preset record or an all-preset image; false when the file could not
        be written completely (the previous file then stays). */
    bool writePresetFile (const PresetFileRecord& record, const juce::File& file) const;
    bool writeAllPresetFile (const std::vector<uint8_t>& image, const juce::File& file) const;

    /** Reads a single-preset file (older layout converted); null, with the reason in
        status, when the file is missing, unreadable or of no accepted size. */
    std::unique_ptr<PresetFileRecord> readPresetFile (const juce::File& file, FileStatus* status = nullptr) const;

    /** Reads an all-preset file as the model's record places; empty with the reason in
        status when it cannot. */
    std::vector<uint8_t> readAllPresetFile (const juce::File& file, FileStatus* status = nullptr) const;

    /** Builds scene part p from an older one-part preset. */
    void convertOldPresetPart (const uint8_t* oldPreset, uint8_t* part, int p) const;

    /** The file record of stored preset n: index n, the preset, and the impulse response of
        its cached record (zeros when it has none, or one that is not the preset's response). */
    PresetFileRecord makePresetFileRecord (int n) const;

    //==============================================================================
    // Neural-model (black-box) slots.

    void clearBlackBoxNames();
    void addBlackBoxName (const juce::String& name);

    /** Stores the name of a slot at its place, whatever order the replies come in; places
        not yet answered read as their number. Nothing for a slot outside 0..maxNeuralSlots-1. */
    void setBlackBoxName (int slot, const juce::String& name);

    /** Slots a device may report (one byte of the reply). */
    static constexpr int maxNeuralSlots = 128;

    /** Name n; the number as text beyond the list; empty below 0. */
    juce::String getBlackBoxName (int n) const;
    juce::StringArray getBlackBoxNames() const;

    int getBlackBoxBank() const;
    int getBlackBoxSelection() const;
    void setBlackBoxSelection (int slot);

    /** Bytes 28 (slot count) and 29 of the generation reply. */
    int getBlackBoxCount() const;
    int getBlackBoxCount2() const;
    void setBlackBoxCounts (int slotCount, int second);

    //==============================================================================
    // Current preset.

    /** The current scene part (the whole current preset on one-part models). */
    uint8_t* getCurrentPresetPart();

    /** The whole current preset. */
    uint8_t* getCurrentPreset();

    /** Copy of the whole current preset. */
    std::vector<uint8_t> getCurrentPresetCopy() const;

    /** Copy of the current part. */
    std::vector<uint8_t> getCurrentPartCopy() const;

    /** Replaces the whole current preset and points the current part at the current scene. */
    void setCurrentPresetData (const uint8_t* preset);

    /** Zero-fills the name bytes and copies at most nameLength bytes of text; models with
        scenes share it with every scene (post 24 after 1 ms). */
    void setCurrentPresetName (const uint8_t* text, uint8_t length);
    juce::String getCurrentPresetName() const;

    /** Stores a controller value in the current preset as the model's controller table
        maps it (head bytes, parameters with their tags, extra entries) and posts 32 for
        each parameter written, then (models that do) schedules 24. Message thread; call
        without holding the lock. */
    void setCurrentPresetMidiCCValue (uint8_t controller, uint8_t value);

    /** The value a controller carries in the current preset (last match wins; 0 when
        none); tagged bytes read as their low nibble unless raw. */
    uint8_t getCurrentPresetValueByMidiCC (uint8_t controller, bool raw) const;

    /** Controller of a module's parameter (module 101: the module switches); 0 when none. */
    uint8_t getMidiCCNumber (uint8_t module, uint8_t parameter) const;

    /** Effect type and on state of a module of the current part: the head byte without its
        off bit (0xBF), and without the change flag too (0x9F) where the model keeps one
        in that module's head byte. */
    uint8_t getModuleType (uint8_t module) const;
    bool isModuleOn (uint8_t module) const;

    /** Writes a module's head byte from a new type (change flag included), keeping the
        module's on/off bit. */
    void setModuleType (uint8_t module, uint8_t type);

    /** Tempo bytes (tempo = high7 x 128 + low7) and, where stored, the mode byte. */
    void setCurrentPresetBpm (uint8_t high7, uint8_t low7, uint8_t mode);
    int getCurrentPresetBpm() const;
    uint8_t getCurrentPresetBpmMode() const;

    /** Patch volume (models that have it). */
    void setCurrentPresetMasterVolume (uint8_t volume);
    uint8_t getCurrentPresetMasterVolume() const;

    /** Module order (moduleOrderLength bytes), shared by every scene. */
    void setCurrentPresetModuleOrder (const uint8_t* order);
    uint8_t* getCurrentPresetModuleOrder();
    std::vector<uint8_t> getCurrentPresetModuleOrderCopy() const;

    /** Link flags of the current scene, then the module order is shared again. */
    void setCurrentPresetLinkFlags (uint8_t flags);
    uint8_t getCurrentPresetLinkFlags() const;

    /** Parallel-path switches: which non-zero is bit 0, which zero bit 1. */
    void setCurrentPresetParallelPath (uint8_t on, uint8_t which);
    uint8_t getCurrentPresetParallelPath (uint8_t which) const;

    /** Change switches: link-flag bits 3-6, or bit 5 of the CMP, EFX, MOD and RVB head
        bytes on the models that keep them there (models without a module's flag ignore
        its setter and read 0). */
    void setCurrentPresetCMPChangeEFX (bool on);
    void setCurrentPresetEFXChangeMOD (bool on);
    void setCurrentPresetMODChange (bool on);
    void setCurrentPresetRVBChangeDLY (bool on);
    uint8_t getCurrentPresetCMPChangeEFX() const;
    uint8_t getCurrentPresetEFXChangeMOD() const;
    uint8_t getCurrentPresetMODChange() const;
    uint8_t getCurrentPresetRVBChangeDLY() const;

    /** The current scene's module link byte (models that have one). */
    void setCurrentPresetModuleLink (uint8_t link);
    uint8_t getCurrentPresetModuleLink() const;

    /** Cabinet bytes of the current part. */
    uint8_t getCurrentPresetCabLevel() const;
    uint8_t getCurrentPresetCabLowCut() const;
    uint8_t getCurrentPresetCabHighCut() const;

    /** Frequency in Hz of a cut index (0-100). */
    static int getLowCutFrequency (uint8_t index) { return presetlayout::lowCutFrequency (index); }
    static int getHighCutFrequency (uint8_t index) { return presetlayout::highCutFrequency (index); }

    /** Copies a scene-shared group from the current part into every part; posts 24. */
    void syncPresetGroup (int type);

    /** Strips the tags of a 142-byte part (file readers). */
    static void stripParameterTags (uint8_t* part) { presetlayout::stripParameterTags (part); }

    /** One byte of the current part (out of range reads 0). */
    uint8_t getCurrentPartByte (int offset) const;

protected:
    /** Writes one byte of the current part (out of range ignored). */
    void setCurrentPartByte (int offset, uint8_t value);

    /** Hands notification 24 to the message thread (models that post it). */
    void scheduleValuesChanged() const;

    /** The same for the edits that only some models announce (controller values, tempo,
        volume, change flags). */
    void scheduleEditValuesChanged() const;

private:
    uint8_t* currentPart() noexcept;
    const uint8_t* currentPart() const noexcept;
    void copyGroupToAllParts (int offset, int length);
    bool validPreset (uint32_t n) const noexcept { return n < static_cast<uint32_t> (model.presetCount); }
    void setLinkBit (uint8_t bit, bool on);
    uint8_t getLinkBit (uint8_t bit) const;
    void setChangeFlag (uint8_t linkBit, uint8_t module, bool on);
    uint8_t getChangeFlag (uint8_t linkBit, uint8_t module) const;
    bool hasHeadChangeFlag (uint8_t module) const noexcept;
    void rebuildModuleOnMasks() noexcept;
    uint8_t deviceStateByte (int index) const noexcept;
    void setDeviceStateByte (int index, uint8_t value) noexcept;

    /** A copy of a field taken under the lock. */
    template <typename T>
    T readLocked (const T& field) const
    {
        const juce::ScopedLock sl (lock);
        return field;
    }

    /** A field written under the lock. */
    template <typename T, typename V>
    void writeLocked (T& field, V&& value)
    {
        const juce::ScopedLock sl (lock);
        field = std::forward<V> (value);
    }

    const DeviceModel& model;
    mutable juce::CriticalSection lock;

    juce::String deviceName, firmwareVersion;
    int cpuLoad1 = 0, cpuLoad2 = 0;
    uint8_t currentPresetNumber = 0xFF;
    uint8_t presetFlag = 0;
    int bankKind = 1;

    std::vector<uint8_t> systemSet, deviceState, midiTable;
    std::vector<uint8_t> drumBlock, looperBlock;
    std::vector<uint8_t> currentPreset;
    int currentPartIndex = 0;
    std::vector<uint8_t> presetStore;
    std::vector<IREntry> presetIREntries, collectionIREntries;

    AppPreferences preferences;

    int blackBoxBank = 0, blackBoxSelection = 0, blackBoxCount = 0, blackBoxCount2 = 0;
    juce::StringArray blackBoxNames;

    JUCE_DECLARE_NON_COPYABLE (UserDataBase)
};
