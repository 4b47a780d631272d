/*
 * Keeps the application's copy of the device's memory: state bytes, system settings, controller
 * table, drum and looper blocks, stored presets, impulse response entries and the preset being
 * edited. The blocks are raw bytes, and the model supplies their sizes and most field positions, a
 * negative position meaning that the model lacks the field. selectPreset copies a stored preset
 * into currentPreset, edits go to the part that currentPartIndex picks, and saveCurrentPreset
 * copies the whole back. One lock guards the data; methods retake it while holding it, so it must
 * stay re-entrant. Change notifications are sent after it is released.
 */
#include "protocol/UserDataBase.h"

#include <algorithm>
#include <cstring>

#include "protocol/Bus.h"
#include "transport/NotificationId.h"

using namespace presetlayout;

namespace
{
// These two positions in the device state block are the same for every model; the pedal, scene and
// edited bytes are found through model.stateLayout instead.
constexpr int dsCurrentPreset = 0;
constexpr int dsSelectedModule = 1;

constexpr int sysUsbRecordingLevel = 15;
constexpr int sysUsbPlaybackLevel = 16;
constexpr int sysRouting = 17;
// One system byte carries the routing mode in its low four bits and three switches in bits 4 to 6,
// so each setter has to read it, change its own bits and write it back.
constexpr uint8_t routingModeMask = 0x0F;
constexpr uint8_t routingLoopbackBit = 0x10;
constexpr uint8_t routingWetSyncBit = 0x20;
constexpr uint8_t routingOutputPairBit = 0x40;

constexpr int userBank = 1;
constexpr int otherBank = 2;

/** Appends each non-zero byte as one character; a zero byte is skipped, not an end. */
juce::String nameFromBytes (const uint8_t* bytes, int length)
{
    juce::String s;
    for (int i = 0; i < length; ++i)
        if (bytes[i] != 0)
            s += static_cast<juce::juce_wchar> (bytes[i]);
    return s;
}
} // namespace

// The sizes are taken from the argument m rather than from the member, so they do not depend on
// the order in which the members are declared. The blocks keep these sizes from here on, and the
// copy loops below rely on that.
UserDataBase::UserDataBase (const DeviceModel& m)
    : model (m),
      systemSet (static_cast<size_t> (m.systemSetSize), 0),
      deviceState (static_cast<size_t> (m.deviceStateSize), 0),
      midiTable (static_cast<size_t> (m.midiTableSize), 0),
      drumBlock (drumBlockSize, 0),
      looperBlock (looperBlockSize, 0),
      currentPreset (static_cast<size_t> (m.presetSize()), 0),
      presetStore (static_cast<size_t> (m.presetCount) * static_cast<size_t> (m.presetSize()), 0),
      presetIREntries (static_cast<size_t> (m.presetCount)),
      collectionIREntries (static_cast<size_t> (m.collectionSlots))
{
    // Until the device's table is stored, entry i answers to controller i.
    for (size_t i = 0; i < midiTable.size(); ++i)
        midiTable[i] = static_cast<uint8_t> (i);

    // Every part gets the same default bytes. The copy does not check lengths, so the default part
    // must not be longer than partSize, or it would run into the next part.
    if (model.factoryDefaultPreset)
        for (int p = 0; p < model.partsPerPreset; ++p)
            std::copy (kr58DefaultPart().begin(), kr58DefaultPart().end(),
                       currentPreset.begin() + p * model.partSize);

    preferences = appPreferencesFile::readAndRewrite();
    // This fills the preset store and clears the impulse response entries; currentPreset is not
    // touched by it and was set just above.
    initPresetData ({});
    blackBoxNames.clear();
}

UserDataBase::~UserDataBase() = default;

//==============================================================================
juce::String UserDataBase::getDeviceName() const
{
    return readLocked (deviceName);
}

void UserDataBase::setDeviceName (juce::String name)
{
    writeLocked (deviceName, std::move (name));
}

juce::String UserDataBase::getFirmwareVersion() const
{
    return readLocked (firmwareVersion);
}

void UserDataBase::setFirmwareVersion (juce::String version)
{
    writeLocked (firmwareVersion, std::move (version));
}

int UserDataBase::getCpuLoad1() const
{
    return readLocked (cpuLoad1);
}

void UserDataBase::setCpuLoad1 (int load)
{
    writeLocked (cpuLoad1, load);
}

int UserDataBase::getCpuLoad2() const
{
    return readLocked (cpuLoad2);
}

void UserDataBase::setCpuLoad2 (int load)
{
    writeLocked (cpuLoad2, load);
}

uint8_t UserDataBase::getCurrentPresetNumber() const
{
    return readLocked (currentPresetNumber);
}

// This number is a field of its own: setting it changes neither the preset index in the device
// state block nor the preset being edited.
void UserDataBase::setCurrentPresetNumber (uint8_t number)
{
    writeLocked (currentPresetNumber, number);
}

uint8_t UserDataBase::getPresetFlag() const
{
    return readLocked (presetFlag);
}

void UserDataBase::setPresetFlag (uint8_t flag)
{
    writeLocked (presetFlag, flag);
}

//==============================================================================
bool UserDataBase::initPresetData (const juce::String&)
{
    const juce::ScopedLock sl (lock);

    const auto size = static_cast<size_t> (model.presetSize());
    // Presets lie back to back in the store, and each is reset either to copies of the default
    // part or to zeros, as the model says. The method's argument plays no part in this.
    for (int n = 0; n < model.presetCount; ++n)
    {
        auto* preset = presetStore.data() + static_cast<size_t> (n) * size;
        if (model.factoryDefaultPreset)
            for (int p = 0; p < model.partsPerPreset; ++p)
                std::copy (kr58DefaultPart().begin(), kr58DefaultPart().end(), preset + p * model.partSize);
        else
            std::fill_n (preset, size, uint8_t { 0 });
    }

    for (auto& e : presetIREntries)
        e.clear();
    for (auto& e : collectionIREntries)
        e.clear();

    return true;
}

//==============================================================================
uint8_t UserDataBase::deviceStateByte (int index) const noexcept
{
    // Takes no lock itself, so the caller must hold it. An index outside the block, such as the
    // negative position of a field the model lacks, reads as 0, and the setter below ignores it in
    // the same way.
    return index >= 0 && index < static_cast<int> (deviceState.size()) ? deviceState[static_cast<size_t> (index)] : 0;
}

void UserDataBase::setDeviceStateByte (int index, uint8_t value) noexcept
{
    if (index >= 0 && index < static_cast<int> (deviceState.size()))
        deviceState[static_cast<size_t> (index)] = value;
}

// Only records the index and the bank it falls in; no preset data is loaded, which is
// selectPreset's work. With 50 user presets, index 49 gives bank kind 1 and index 50 gives 2. A
// model without a user preset count keeps the bank kind it had.
void UserDataBase::setCurrentPresetIndex (uint8_t index)
{
    const juce::ScopedLock sl (lock);
    setDeviceStateByte (dsCurrentPreset, index);
    if (model.userPresetCount > 0)
        bankKind = index < model.userPresetCount ? userBank : otherBank;
}

uint8_t UserDataBase::getCurrentPresetIndex() const
{
    const juce::ScopedLock sl (lock);
    return deviceStateByte (dsCurrentPreset);
}

void UserDataBase::setSelectedModule (uint8_t module)
{
    const juce::ScopedLock sl (lock);
    setDeviceStateByte (dsSelectedModule, module);
}

uint8_t UserDataBase::getSelectedModule() const
{
    const juce::ScopedLock sl (lock);
    return deviceStateByte (dsSelectedModule);
}

void UserDataBase::setDevicePedalState (uint8_t state)
{
    const juce::ScopedLock sl (lock);
    setDeviceStateByte (model.stateLayout.pedalState, state);
}

uint8_t UserDataBase::getDevicePedalState() const
{
    const juce::ScopedLock sl (lock);
    return deviceStateByte (model.stateLayout.pedalState);
}

// Switching scene moves the edit position to another part of the preset already in memory. A scene
// number past the last part is still stored in the state block, but currentPartIndex stays where
// it was, so currentPart() does not point outside the preset.
void UserDataBase::setCurrentSceneIndex (uint8_t scene)
{
    {
        const juce::ScopedLock sl (lock);
        setDeviceStateByte (model.stateLayout.scene, scene);
        if (model.hasScenes && scene < model.partsPerPreset)
            currentPartIndex = scene;
    }

    // The inner block has ended, so the lock is free before the notification is queued.
    if (model.hasScenes)
        scheduleValuesChanged();
}

uint8_t UserDataBase::getCurrentSceneIndex() const
{
    const juce::ScopedLock sl (lock);
    return deviceStateByte (model.stateLayout.scene);
}

void UserDataBase::setCurrentPresetEdited (uint8_t edited)
{
    const juce::ScopedLock sl (lock);
    setDeviceStateByte (model.stateLayout.edited, edited);
}

uint8_t UserDataBase::isCurrentPresetEdited() const
{
    const juce::ScopedLock sl (lock);
    return deviceStateByte (model.stateLayout.edited);
}

int UserDataBase::getCurrentPresetBank() const
{
    return readLocked (bankKind);
}

std::vector<uint8_t> UserDataBase::getDeviceStateBlock() const
{
    return readLocked (deviceState);
}

//==============================================================================
void UserDataBase::setSystemSet (const uint8_t* block)
{
    const juce::ScopedLock sl (lock);
    // The length comes from the model, not from the caller: block must hold at least
    // systemSet.size() bytes.
    std::copy_n (block, systemSet.size(), systemSet.begin());
}

// Gives the live bytes without taking the lock. Code that may run beside a writer should use
// getSystemSetCopy, which takes its snapshot under the lock.
uint8_t* UserDataBase::getSystemSet()
{
    return systemSet.data();
}

std::vector<uint8_t> UserDataBase::getSystemSetCopy() const
{
    return readLocked (systemSet);
}

uint8_t UserDataBase::getSystemByte (int index) const
{
    const juce::ScopedLock sl (lock);
    return index >= 0 && index < static_cast<int> (systemSet.size()) ? systemSet[static_cast<size_t> (index)] : 0;
}

// An index outside the block is dropped silently, which matches getSystemByte reading 0 there.
void UserDataBase::setSystemByte (int index, uint8_t value)
{
    const juce::ScopedLock sl (lock);
    if (index >= 0 && index < static_cast<int> (systemSet.size()))
        systemSet[static_cast<size_t> (index)] = value;
}

void UserDataBase::setUsbRecordingLevel (uint8_t level) { setSystemByte (sysUsbRecordingLevel, level); }
uint8_t UserDataBase::getUsbRecordingLevel() const { return getSystemByte (sysUsbRecordingLevel); }
void UserDataBase::setUsbPlaybackLevel (uint8_t level) { setSystemByte (sysUsbPlaybackLevel, level); }
uint8_t UserDataBase::getUsbPlaybackLevel() const { return getSystemByte (sysUsbPlaybackLevel); }

void UserDataBase::setSystemRoutingMode (uint8_t mode)
{
    // The lock spans both the read and the write, so a switch changed by another thread in between
    // is not lost. Getting and setting the byte take the same lock again.
    const juce::ScopedLock sl (lock);
    const auto old = getSystemByte (sysRouting);
    // With 0x75 stored, mode 2 gives 0x72: the switches in the high half stay. A mode above 15
    // loses its upper bits.
    setSystemByte (sysRouting, static_cast<uint8_t> ((old & ~routingModeMask) | (mode & routingModeMask)));
}

uint8_t UserDataBase::getSystemRoutingMode() const
{
    return getSystemByte (sysRouting) & routingModeMask;
}

namespace
{
// Sets or clears one bit and leaves the others: 0x70 with bit 0x10 off becomes 0x60.
uint8_t withBit (uint8_t byte, uint8_t bit, bool on)
{
    return static_cast<uint8_t> (on ? (byte | bit) : (byte & ~bit));
}
} // namespace

void UserDataBase::setSystemLoopback (bool on)
{
    // Held across the read and the write for the same reason as in setSystemRoutingMode; the two
    // setters that follow do likewise, as all of them share one byte.
    const juce::ScopedLock sl (lock);
    setSystemByte (sysRouting, withBit (getSystemByte (sysRouting), routingLoopbackBit, on));
}

bool UserDataBase::getSystemLoopback() const { return (getSystemByte (sysRouting) & routingLoopbackBit) != 0; }

void UserDataBase::setSystemWetSyncInput34 (bool on)
{
    const juce::ScopedLock sl (lock);
    setSystemByte (sysRouting, withBit (getSystemByte (sysRouting), routingWetSyncBit, on));
}

bool UserDataBase::getSystemWetSyncInput34() const { return (getSystemByte (sysRouting) & routingWetSyncBit) != 0; }

void UserDataBase::setSystemOutputPair34 (bool on)
{
    const juce::ScopedLock sl (lock);
    setSystemByte (sysRouting, withBit (getSystemByte (sysRouting), routingOutputPairBit, on));
}

bool UserDataBase::getSystemOutputPair34() const { return (getSystemByte (sysRouting) & routingOutputPairBit) != 0; }

//==============================================================================
void UserDataBase::setMidiCCTable (const uint8_t* table)
{
    const juce::ScopedLock sl (lock);
    // The position in this table is the model's entry number and the value is the controller
    // assigned to it. Exactly midiTable.size() bytes are read from the caller.
    std::copy_n (table, midiTable.size(), midiTable.begin());
}

uint8_t* UserDataBase::getMidiCCTable()
{
    return midiTable.data();
}

std::vector<uint8_t> UserDataBase::getMidiCCTableCopy() const
{
    return readLocked (midiTable);
}

uint8_t* UserDataBase::getDrumLoopState()
{
    return drumBlock.data();
}

// Points at looperBlock, the same bytes that setLooperBytes writes; the drum bytes come from
// getDrumLoopState.
uint8_t* UserDataBase::getDrumLoopSettings()
{
    return looperBlock.data();
}

std::vector<uint8_t> UserDataBase::getDrumBlockCopy() const
{
    return readLocked (drumBlock);
}

std::vector<uint8_t> UserDataBase::getLooperBlockCopy() const
{
    return readLocked (looperBlock);
}

void UserDataBase::setDrumBytes (int first, const uint8_t* values, int count)
{
    const juce::ScopedLock sl (lock);
    // Each byte is checked on its own, so a range that hangs over an edge is stored in part. With
    // first at -1, values[0] is skipped and values[1] goes to byte 0.
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < drumBlockSize)
            drumBlock[static_cast<size_t> (first + i)] = values[i];
}

void UserDataBase::setLooperBytes (int first, const uint8_t* values, int count)
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < looperBlockSize)
            looperBlock[static_cast<size_t> (first + i)] = values[i];
}

//==============================================================================
AppPreferences* UserDataBase::getAppPreferences()
{
    return &preferences;
}

bool UserDataBase::saveAppPreferences()
{
    // The copy is made under the lock and saved after it is released, so a slow disk does not hold
    // up other threads that need this data.
    AppPreferences copy;
    {
        const juce::ScopedLock sl (lock);
        copy = preferences;
    }
    return appPreferencesFile::save (copy);
}

//==============================================================================
uint8_t* UserDataBase::getPresetData (uint32_t n)
{
    if (! validPreset (n))
        return nullptr;
    // Points into the live store and takes no lock; the methods here that use it hold the lock
    // around the call. The factors are widened before the multiplication so that the offset is
    // computed in size_t.
    return presetStore.data() + static_cast<size_t> (n) * static_cast<size_t> (model.presetSize());
}

// Changes the store only. If n is the current preset, the copy being edited keeps its old bytes
// until setCurrentPresetData or a selection replaces them.
bool UserDataBase::setPresetData (uint32_t n, const uint8_t* preset)
{
    const juce::ScopedLock sl (lock);
    auto* target = getPresetData (n);
    if (target == nullptr || preset == nullptr)
        return false;
    std::copy_n (preset, model.presetSize(), target);
    return true;
}

std::vector<uint8_t> UserDataBase::getPresetCopy (uint32_t n) const
{
    const juce::ScopedLock sl (lock);
    if (! validPreset (n))
        return {};
    const auto size = static_cast<size_t> (model.presetSize());
    const auto* p = presetStore.data() + static_cast<size_t> (n) * size;
    return std::vector<uint8_t> (p, p + size);
}

// Exchanges the stored bytes only. The impulse response entries live in a separate list, so a full
// exchange also needs swapPresetIREntries.
bool UserDataBase::swapPresets (uint32_t a, uint32_t b)
{
    const juce::ScopedLock sl (lock);
    auto* pa = getPresetData (a);
    auto* pb = getPresetData (b);
    if (pa == nullptr || pb == nullptr)
        return false;
    std::swap_ranges (pa, pa + model.presetSize(), pb);
    return true;
}

bool UserDataBase::selectPreset (uint8_t n)
{
    {
        const juce::ScopedLock sl (lock);
        // Choosing the current preset again returns false before anything is copied, so its
        // unsaved edits survive. The range test also has to come before the copy, because
        // getPresetData returns null for an unknown number.
        if (n == deviceStateByte (dsCurrentPreset) || ! validPreset (n))
            return false;

        setCurrentPresetIndex (n);
        std::copy_n (getPresetData (n), model.presetSize(), currentPreset.begin());

        // Models without scenes are finished here and get no notification from this method; their
        // edited byte is left as it was.
        if (! model.hasScenes)
            return true;

        // A newly selected preset starts at its first scene. The state byte and currentPartIndex
        // are set together so that reads and edits use the same part.
        setDeviceStateByte (model.stateLayout.scene, 0);
        currentPartIndex = 0;
        setDeviceStateByte (model.stateLayout.edited, 0);
    }

    scheduleValuesChanged();
    return true;
}

void UserDataBase::saveCurrentPreset (uint32_t n)
{
    const juce::ScopedLock sl (lock);
    if (! validPreset (n))
        return;
    // Saving also makes n the current index, so saving into another slot moves there. The edited
    // byte in the device state is not cleared here.
    setCurrentPresetIndex (static_cast<uint8_t> (n));
    std::copy (currentPreset.begin(), currentPreset.end(), getPresetData (n));
}

juce::String UserDataBase::getPresetName (uint32_t n) const
{
    const juce::ScopedLock sl (lock);
    if (! validPreset (n) || model.layout.name < 0)
        return {};
    const auto* p = presetStore.data() + static_cast<size_t> (n) * static_cast<size_t> (model.presetSize());
    // Reads the name from the first part of the stored preset, whereas getCurrentPresetName reads
    // the current part. On models with scenes the two can agree because setCurrentPresetName
    // copies the name into every part.
    return nameFromBytes (p + model.layout.name, model.nameLength);
}

juce::String UserDataBase::getPresetNumberText (int n) const
{
    return presetNumberText (model, n);
}

// Labels count banks from 1 and places from A: with four presets to a bank, n = 5 gives "2B".
// Presets after the user range start again at "1A".
juce::String UserDataBase::presetNumberText (const DeviceModel& m, int n)
{
    if (m.userPresetCount > 0 && n >= m.userPresetCount)
        n -= m.userPresetCount;
    // A bank size of 0 in the model would divide by zero below; with 1, every preset gets its own
    // number and the letter A.
    const int bank = std::max (1, m.labelBankSize);
    return juce::String::formatted ("%01d%c", n / bank + 1, static_cast<char> ('A' + n % bank));
}

//==============================================================================
IREntry* UserDataBase::getPresetIREntry (uint8_t n)
{
    // The pointer leads to the live entry and is used by the caller without the lock;
    // getPresetIREntryCopy gives a separate entry instead, a default one when n is out of range.
    return n < presetIREntries.size() ? &presetIREntries[n] : nullptr;
}

IREntry UserDataBase::getPresetIREntryCopy (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < presetIREntries.size() ? presetIREntries[n] : IREntry {};
}

void UserDataBase::setPresetIREntry (uint8_t n, const IREntry* entry)
{
    const juce::ScopedLock sl (lock);
    if (n < presetIREntries.size() && entry != nullptr)
        presetIREntries[n] = *entry;
}

void UserDataBase::clearPresetIREntry (uint8_t n)
{
    const juce::ScopedLock sl (lock);
    if (n < presetIREntries.size())
        presetIREntries[n].clear();
}

// The source is the entry of the index now in the device state. Call this before saveCurrentPreset
// or setCurrentPresetIndex moves that index to n; afterwards it would copy the entry onto itself.
void UserDataBase::copyCurrentPresetIREntryTo (uint8_t n)
{
    const juce::ScopedLock sl (lock);
    const auto current = deviceStateByte (dsCurrentPreset);
    if (n < presetIREntries.size() && current < presetIREntries.size())
        presetIREntries[n] = presetIREntries[current];
}

// If either number is out of range, neither entry changes.
void UserDataBase::swapPresetIREntries (uint8_t a, uint8_t b)
{
    const juce::ScopedLock sl (lock);
    if (a < presetIREntries.size() && b < presetIREntries.size())
        std::swap (presetIREntries[a], presetIREntries[b]);
}

void UserDataBase::setPresetIRName (uint8_t n, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    if (n < presetIREntries.size())
        presetIREntries[n].setName (name);
}

juce::String UserDataBase::getPresetIRName (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < presetIREntries.size() ? presetIREntries[n].getName() : juce::String();
}

bool UserDataBase::hasPresetIR (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < presetIREntries.size() && presetIREntries[n].hasResponse();
}

IREntry* UserDataBase::getCollectionIREntry (uint8_t n)
{
    return n < collectionIREntries.size() ? &collectionIREntries[n] : nullptr;
}

IREntry UserDataBase::getCollectionIREntryCopy (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < collectionIREntries.size() ? collectionIREntries[n] : IREntry {};
}

void UserDataBase::setCollectionIREntry (uint8_t n, const IREntry* entry)
{
    const juce::ScopedLock sl (lock);
    if (n < collectionIREntries.size() && entry != nullptr)
        collectionIREntries[n] = *entry;
}

void UserDataBase::setCollectionIRName (uint8_t n, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    if (n < collectionIREntries.size())
        collectionIREntries[n].setName (name);
}

juce::String UserDataBase::getCollectionIRName (uint8_t n) const
{
    const juce::ScopedLock sl (lock);
    return n < collectionIREntries.size() ? collectionIREntries[n].getName() : juce::String();
}

//==============================================================================
void UserDataBase::clearBlackBoxNames()
{
    const juce::ScopedLock sl (lock);
    blackBoxNames.clear();
}

void UserDataBase::addBlackBoxName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // The name goes to the next free position, so after clearBlackBoxNames the order of these
    // calls decides which slot each name belongs to.
    blackBoxNames.add (name);
}

void UserDataBase::setBlackBoxName (int slot, const juce::String& name)
{
    // The limit also bounds how far the loop below can grow the list.
    if (slot < 0 || slot >= maxNeuralSlots)
        return;

    const juce::ScopedLock sl (lock);
    // Slots skipped on the way are named after their own number. With one name present and slot 3
    // given, "1", "2" and "3" are added, and then "3" is replaced by the name.
    while (blackBoxNames.size() <= slot)
        blackBoxNames.add (juce::String (blackBoxNames.size()));
    blackBoxNames.set (slot, name);
}

juce::String UserDataBase::getBlackBoxName (int n) const
{
    const juce::ScopedLock sl (lock);
    if (n < 0)
        return {};
    // A slot the list does not reach yet reads as its number, the same text setBlackBoxName would
    // pad it with. A negative slot gives an empty string.
    if (n >= blackBoxNames.size())
        return juce::String (n);
    return blackBoxNames[n];
}

juce::StringArray UserDataBase::getBlackBoxNames() const
{
    return readLocked (blackBoxNames);
}

int UserDataBase::getBlackBoxBank() const
{
    return readLocked (blackBoxBank);
}

int UserDataBase::getBlackBoxSelection() const
{
    return readLocked (blackBoxSelection);
}

void UserDataBase::setBlackBoxSelection (int slot)
{
    writeLocked (blackBoxSelection, slot);
}

int UserDataBase::getBlackBoxCount() const
{
    return readLocked (blackBoxCount);
}

int UserDataBase::getBlackBoxCount2() const
{
    return readLocked (blackBoxCount2);
}

void UserDataBase::setBlackBoxCounts (int slotCount, int second)
{
    const juce::ScopedLock sl (lock);
    blackBoxCount = slotCount;
    blackBoxCount2 = second;
}

//==============================================================================
uint8_t* UserDataBase::currentPart() noexcept
{
    // The parts lie back to back: with a part size of 200, part 2 starts at byte 400. No lock is
    // taken here, so callers hold it while they use the result.
    return currentPreset.data() + currentPartIndex * model.partSize;
}

const uint8_t* UserDataBase::currentPart() const noexcept
{
    return currentPreset.data() + currentPartIndex * model.partSize;
}

// The pointer stays on the part that is current now. After a scene change it still leads to the
// old part, so fetch it anew rather than keep it.
uint8_t* UserDataBase::getCurrentPresetPart()
{
    const juce::ScopedLock sl (lock);
    return currentPart();
}

uint8_t* UserDataBase::getCurrentPreset()
{
    return currentPreset.data();
}

std::vector<uint8_t> UserDataBase::getCurrentPresetCopy() const
{
    return readLocked (currentPreset);
}

std::vector<uint8_t> UserDataBase::getCurrentPartCopy() const
{
    const juce::ScopedLock sl (lock);
    return std::vector<uint8_t> (currentPart(), currentPart() + model.partSize);
}

void UserDataBase::setCurrentPresetData (const uint8_t* preset)
{
    const juce::ScopedLock sl (lock);
    if (preset == nullptr)
        return;
    std::copy_n (preset, currentPreset.size(), currentPreset.begin());

    // A controller entry that targets the device state can write the scene byte without moving
    // currentPartIndex; this brings the two back into line for the new preset data.
    const auto scene = deviceStateByte (model.stateLayout.scene);
    if (model.hasScenes && scene < model.partsPerPreset)
        currentPartIndex = scene;
}

uint8_t UserDataBase::getCurrentPartByte (int offset) const
{
    const juce::ScopedLock sl (lock);
    // Because a negative offset reads as 0 here and is ignored by the setter, callers can pass the
    // position of a field that the model lacks without testing it first.
    return offset >= 0 && offset < model.partSize ? currentPart()[offset] : 0;
}

void UserDataBase::setCurrentPartByte (int offset, uint8_t value)
{
    const juce::ScopedLock sl (lock);
    if (offset >= 0 && offset < model.partSize)
        currentPart()[offset] = value;
}

void UserDataBase::setCurrentPresetName (const uint8_t* text, uint8_t length)
{
    if (model.layout.name < 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        auto* name = currentPart() + model.layout.name;
        // The whole field is cleared first, so a shorter name leaves no letters of the longer one
        // behind. A null text therefore blanks the name, and one longer than the field is cut.
        std::fill_n (name, model.nameLength, uint8_t { 0 });
        if (text != nullptr)
            std::copy_n (text, std::min<int> (length, model.nameLength), name);
    }

    if (model.hasScenes)
        syncPresetGroup (SYNC_SCENE_NAME);
}

juce::String UserDataBase::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    if (model.layout.name < 0)
        return {};
    return nameFromBytes (currentPart() + model.layout.name, model.nameLength);
}

// Applies one controller change to everything the table assigns to that controller: module
// switches, then parameters, then the model's extra entries. Several entries may share a
// controller, so no loop stops at its first match. The parameter changes to announce are collected
// under the lock and posted after it.
void UserDataBase::setCurrentPresetMidiCCValue (uint8_t controller, uint8_t value)
{
    std::vector<int> changed;

    {
        const juce::ScopedLock sl (lock);
        auto* part = currentPart();
        const auto tableSize = static_cast<int> (midiTable.size());
        // Compares by the table's values, so a reassigned controller table is followed. An entry
        // number beyond the table does not match.
        const auto matches = [&] (int entry) { return entry < tableSize && midiTable[static_cast<size_t> (entry)] == controller; };

        // Module switches: the whole head byte, type and on/off bit.
        bool switched = false;
        for (int i = 0; i < model.switchCount; ++i)
            if (matches (i))
            {
                part[i] = value;
                switched = true;
            }

        // Runs after all the switch heads are written, since the masks are worked out from their
        // off bits.
        if (switched)
            rebuildModuleOnMasks();

        // Parameters: a tagged parameter gets its tag again with every change. The tag owns
        // the high four bits, so only a value that fits the low four carries it; a larger
        // one (a collection slot of 16 or more in the cabinet's first parameter, kept there
        // while a built-in cabinet is chosen) is stored whole rather than cut.
        for (const auto& block : model.parameterBlocks)
        {
            for (int j = 0; j < block.count; ++j)
            {
                if (! matches (block.firstEntry + j))
                    continue;

                uint8_t stored = value;
                if (model.hasParameterTags && value <= valueNibbleMask)
                {
                    // The type is read after the switch loop, so a head changed by this same
                    // controller already counts. With tag 3, value 5 is stored as 0x35; a tag of 0
                    // leaves the value as it came.
                    const auto type = static_cast<uint8_t> (part[block.module] & moduleTypeMask);
                    if (const auto tag = parameterTag (block.module, type, static_cast<uint8_t> (j)))
                        stored = static_cast<uint8_t> ((tag << 4) | value);
                }

                part[block.firstByte + j] = stored;
                // The payload carries the controller in the upper byte and the stored byte, tag
                // included, in the lower: controller 20 with 0x35 gives 20 * 256 + 53 = 5173.
                changed.push_back (controller * 256 + stored);
            }
        }

        for (const auto& extra : model.extraEntries)
        {
            if (! matches (extra.entry))
                continue;

            if (extra.target == DeviceModel::ExtraTarget::deviceStateByte)
                setDeviceStateByte (extra.index, value);
            else if (extra.index < model.partSize)
                part[extra.index] = value;

            if (extra.postsChange)
                changed.push_back (controller * 256 + value);
        }
    }

    // The lock is already released, so listeners on other threads that read the new values are not
    // blocked by this loop.
    for (const auto payload : changed)
        protocolbus::postInt (NOTIFY_PARAMETER_CC_CHANGED, payload);

    scheduleEditValuesChanged();
}

// Looks up what the setter stored for a controller. If several entries match, the last one wins,
// and extra entries override parameters. Switch heads are not searched, so a controller assigned
// only to a switch reads 0.
uint8_t UserDataBase::getCurrentPresetValueByMidiCC (uint8_t controller, bool raw) const
{
    const juce::ScopedLock sl (lock);
    const auto* part = currentPart();
    const auto tableSize = static_cast<int> (midiTable.size());
    const auto matches = [&] (int entry) { return entry < tableSize && midiTable[static_cast<size_t> (entry)] == controller; };

    uint8_t result = 0;
    for (const auto& block : model.parameterBlocks)
        for (int j = 0; j < block.count; ++j)
            if (matches (block.firstEntry + j))
                result = part[block.firstByte + j];

    for (const auto& extra : model.extraEntries)
    {
        if (! extra.readBack || ! matches (extra.entry))
            continue;
        if (extra.target == DeviceModel::ExtraTarget::deviceStateByte)
            result = deviceStateByte (extra.index);
        else if (extra.index < model.partSize)
            result = part[extra.index];
    }

    // Unless raw is asked for, a byte at or above the threshold is taken to be tagged and loses
    // its upper half, so a tagged 0x35 comes back as 5.
    if (! raw && result >= taggedThreshold)
        result &= valueNibbleMask;
    return result;
}

// Goes the other way from the controller lookup: module and parameter give an entry, and the table
// gives its controller. With a first entry of 20, parameter 3 reads table position 23. The special
// module number moduleSwitches addresses the on/off switches, with parameter as the module.
uint8_t UserDataBase::getMidiCCNumber (uint8_t module, uint8_t parameter) const
{
    const juce::ScopedLock sl (lock);
    int entry = -1;

    if (module == moduleSwitches)
    {
        if (parameter < model.switchCount)
            entry = parameter;
    }
    else if (module < model.midiCCLookup.size())
    {
        const auto& block = model.midiCCLookup[module];
        if (parameter < block.count)
            entry = block.firstEntry + parameter;
    }

    return entry >= 0 && entry < static_cast<int> (midiTable.size()) ? midiTable[static_cast<size_t> (entry)] : 0;
}

// Bit n of headChangeFlagModules stands for module n, so a value of 6 would mark modules 1 and 2.
bool UserDataBase::hasHeadChangeFlag (uint8_t module) const noexcept
{
    return module < model.switchCount && (model.headChangeFlagModules & (1u << module)) != 0;
}

uint8_t UserDataBase::getModuleType (uint8_t module) const
{
    const juce::ScopedLock sl (lock);
    if (module >= model.switchCount)
        return 0;
    // Where the head byte also holds a change flag, a mask of its own is used, so the flag does
    // not show up as part of the type.
    const auto mask = hasHeadChangeFlag (module) ? changeFlagTypeMask : moduleTypeMask;
    return static_cast<uint8_t> (currentPart()[module] & mask);
}

void UserDataBase::setModuleType (uint8_t module, uint8_t type)
{
    const juce::ScopedLock sl (lock);
    if (module >= model.switchCount)
        return;
    auto& head = currentPart()[module];
    // Only the off bit survives from the old head; the other bits come from type, and an off bit
    // within type is ignored. As on and off do not change, the module masks need no rebuild.
    head = static_cast<uint8_t> ((head & moduleOffBit) | (type & ~moduleOffBit));
}

void UserDataBase::rebuildModuleOnMasks() noexcept
{
    const int at = model.layout.moduleOnMasks;
    if (at < 0)
        return;

    // Bits 1-10 of the current scene's word mirror modules 1-10; bit 0 of every word
    // mirrors module 0.
    constexpr int firstMaskedModule = 1;
    constexpr int lastMaskedModule = 10;
    constexpr int maskBytes = 2;

    auto* part = currentPart();
    const auto isOn = [part] (int module) { return (part[module] & moduleOffBit) == 0; };

    const auto scene = deviceStateByte (model.stateLayout.scene);
    if (scene < model.partsPerPreset)
    {
        // With only modules 1 and 10 on, the mask is 0x0402, stored low byte first as 02 04. Scene
        // s has its word at byte 2 * s of the table.
        uint16_t mask = 0;
        for (int module = firstMaskedModule; module <= lastMaskedModule; ++module)
            if (isOn (module))
                mask = static_cast<uint16_t> (mask | (1u << module));
        part[at + maskBytes * scene] = static_cast<uint8_t> (mask & 0xFF);
        part[at + maskBytes * scene + 1] = static_cast<uint8_t> (mask >> 8);
    }

    // This has to follow the block above, which writes the current scene's word with bit 0 clear.
    // In the other scenes' words just bit 0 changes, so their own module states stay.
    for (int s = 0; s < model.partsPerPreset; ++s)
    {
        auto& low = part[at + maskBytes * s];
        low = static_cast<uint8_t> (isOn (0) ? (low | 1u) : (low & ~1u));
    }
}

bool UserDataBase::isModuleOn (uint8_t module) const
{
    const juce::ScopedLock sl (lock);
    // An unknown module number counts as off.
    return module < model.switchCount && (currentPart()[module] & moduleOffBit) == 0;
}

void UserDataBase::setCurrentPresetBpm (uint8_t high7, uint8_t low7, uint8_t mode)
{
    {
        // Held over all three writes, so getCurrentPresetBpm cannot combine a new high byte with
        // an old low one.
        const juce::ScopedLock sl (lock);
        setCurrentPartByte (model.layout.tempoHigh, high7);
        setCurrentPartByte (model.layout.tempoLow, low7);
        setCurrentPartByte (model.layout.tempoMode, mode);
    }
    scheduleEditValuesChanged();
}

int UserDataBase::getCurrentPresetBpm() const
{
    const juce::ScopedLock sl (lock);
    // The tempo is split into two 7-bit halves: 300 is stored as 2 and 44, since 2 * 128 + 44 =
    // 300.
    return getCurrentPartByte (model.layout.tempoHigh) * 128 + getCurrentPartByte (model.layout.tempoLow);
}

uint8_t UserDataBase::getCurrentPresetBpmMode() const
{
    return getCurrentPartByte (model.layout.tempoMode);
}

void UserDataBase::setCurrentPresetMasterVolume (uint8_t volume)
{
    // Leaving early also avoids announcing a change on a model that has no such field.
    if (model.layout.masterVolume < 0)
        return;
    setCurrentPartByte (model.layout.masterVolume, volume);
    scheduleEditValuesChanged();
}

uint8_t UserDataBase::getCurrentPresetMasterVolume() const
{
    return getCurrentPartByte (model.layout.masterVolume);
}

void UserDataBase::setCurrentPresetModuleOrder (const uint8_t* order)
{
    if (order == nullptr || model.layout.moduleOrder < 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        // The caller must supply moduleOrderLength bytes; their values are stored unchecked.
        std::copy_n (order, model.moduleOrderLength, currentPart() + model.layout.moduleOrder);
    }

    // Scenes share one module order, so the current part's copy is spread to the other parts. That
    // call also queues the notification, so a model without scenes gets none.
    if (model.hasScenes)
        syncPresetGroup (SYNC_SCENE_MODULE_ORDER);
}

uint8_t* UserDataBase::getCurrentPresetModuleOrder()
{
    const juce::ScopedLock sl (lock);
    return model.layout.moduleOrder >= 0 ? currentPart() + model.layout.moduleOrder : nullptr;
}

std::vector<uint8_t> UserDataBase::getCurrentPresetModuleOrderCopy() const
{
    const juce::ScopedLock sl (lock);
    if (model.layout.moduleOrder < 0)
        return {};
    const auto* order = currentPart() + model.layout.moduleOrder;
    return std::vector<uint8_t> (order, order + model.moduleOrderLength);
}

void UserDataBase::setCurrentPresetLinkFlags (uint8_t flags)
{
    if (model.layout.linkFlags < 0)
        return;
    setCurrentPartByte (model.layout.linkFlags, flags);
    // This copies the module order range, so the flags reach the other scenes only where the
    // model's layout places them inside that range.
    syncPresetGroup (SYNC_SCENE_MODULE_ORDER);
}

uint8_t UserDataBase::getCurrentPresetLinkFlags() const
{
    return getCurrentPartByte (model.layout.linkFlags);
}

void UserDataBase::setLinkBit (uint8_t bit, bool on)
{
    if (model.layout.linkFlags < 0)
        return;
    {
        // One lock covers reading and writing the flags, so two threads setting different bits
        // cannot undo each other.
        const juce::ScopedLock sl (lock);
        setCurrentPartByte (model.layout.linkFlags, withBit (getCurrentPartByte (model.layout.linkFlags), bit, on));
    }
    syncPresetGroup (SYNC_SCENE_MODULE_ORDER);
}

uint8_t UserDataBase::getLinkBit (uint8_t bit) const
{
    return (getCurrentPartByte (model.layout.linkFlags) & bit) != 0 ? 1 : 0;
}

// Path A is chosen by a non-zero which and path B by 0. Setting is stricter than clearing: with on
// at 1, a which of 2 changes nothing, while with on at 0 it clears path A. Values of on above 1
// leave the flags alone.
void UserDataBase::setCurrentPresetParallelPath (uint8_t on, uint8_t which)
{
    if (model.layout.linkFlags < 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        const auto flags = getCurrentPartByte (model.layout.linkFlags);
        auto updated = flags;
        if (on == 1 && which == 1)
            updated = static_cast<uint8_t> (flags | linkParallelPathA);
        else if (on == 1 && which == 0)
            updated = static_cast<uint8_t> (flags | linkParallelPathB);
        else if (on == 0 && which != 0)
            updated = static_cast<uint8_t> (flags & ~linkParallelPathA);
        else if (on == 0)
            updated = static_cast<uint8_t> (flags & ~linkParallelPathB);
        setCurrentPartByte (model.layout.linkFlags, updated);
    }

    syncPresetGroup (SYNC_SCENE_MODULE_ORDER);
}

uint8_t UserDataBase::getCurrentPresetParallelPath (uint8_t which) const
{
    return getLinkBit (which != 0 ? linkParallelPathA : linkParallelPathB);
}

// A change flag lives in one of two places. Models with no head flag modules keep it as linkBit in
// the link flags byte, which goes through setLinkBit and its sync; the others keep it in the
// module's own head byte, where only the current part changes. A module without such a flag is
// ignored.
void UserDataBase::setChangeFlag (uint8_t linkBit, uint8_t module, bool on)
{
    if (model.headChangeFlagModules == 0)
    {
        setLinkBit (linkBit, on);
        return;
    }

    if (! hasHeadChangeFlag (module))
        return;

    {
        const juce::ScopedLock sl (lock);
        setCurrentPartByte (module, withBit (getCurrentPartByte (module), moduleChangeFlagBit, on));
    }
    scheduleEditValuesChanged();
}

uint8_t UserDataBase::getChangeFlag (uint8_t linkBit, uint8_t module) const
{
    if (model.headChangeFlagModules == 0)
        return getLinkBit (linkBit);
    return hasHeadChangeFlag (module) && (getCurrentPartByte (module) & moduleChangeFlagBit) != 0 ? 1 : 0;
}

// Each pair of wrappers names one flag by both its addresses, link bit and module, and the model
// decides which is used. The getter and setter must pass the same pair.
void UserDataBase::setCurrentPresetCMPChangeEFX (bool on) { setChangeFlag (linkCmpChangeEfx, MODULE_CMP, on); }
void UserDataBase::setCurrentPresetEFXChangeMOD (bool on) { setChangeFlag (linkEfxChangeMod, MODULE_EFX, on); }
void UserDataBase::setCurrentPresetMODChange (bool on) { setChangeFlag (linkModChange, MODULE_MOD, on); }
void UserDataBase::setCurrentPresetRVBChangeDLY (bool on) { setChangeFlag (linkRvbChangeDly, MODULE_RVB, on); }
uint8_t UserDataBase::getCurrentPresetCMPChangeEFX() const { return getChangeFlag (linkCmpChangeEfx, MODULE_CMP); }
uint8_t UserDataBase::getCurrentPresetEFXChangeMOD() const { return getChangeFlag (linkEfxChangeMod, MODULE_EFX); }
uint8_t UserDataBase::getCurrentPresetMODChange() const { return getChangeFlag (linkModChange, MODULE_MOD); }
uint8_t UserDataBase::getCurrentPresetRVBChangeDLY() const { return getChangeFlag (linkRvbChangeDly, MODULE_RVB); }

void UserDataBase::setCurrentPresetModuleLink (uint8_t link)
{
    // Stores the byte in the current part alone, with no sync to other scenes and no notification.
    setCurrentPartByte (model.layout.moduleLink, link);
}

uint8_t UserDataBase::getCurrentPresetModuleLink() const
{
    return getCurrentPartByte (model.layout.moduleLink);
}

uint8_t UserDataBase::getCurrentPresetCabLevel() const { return getCurrentPartByte (model.layout.cabLevel); }
uint8_t UserDataBase::getCurrentPresetCabLowCut() const { return getCurrentPartByte (model.layout.lowCut); }
uint8_t UserDataBase::getCurrentPresetCabHighCut() const { return getCurrentPartByte (model.layout.highCut); }

void UserDataBase::copyGroupToAllParts (int offset, int length)
{
    // Rejects a group the model lacks or one that would cross the end of a part, since the copy
    // itself checks nothing.
    if (offset < 0 || length <= 0 || offset + length > model.partSize)
        return;
    const auto* source = currentPart() + offset;
    for (int p = 0; p < model.partsPerPreset; ++p)
    {
        auto* target = currentPreset.data() + p * model.partSize + offset;
        // The current part is the source, so copying it onto itself is skipped. The caller holds
        // the lock.
        if (target != source)
            std::copy_n (source, length, target);
    }
}

// Spreads one group of bytes from the current part to every scene of the preset. An unknown type,
// or a group the model lacks, copies nothing, yet the notification is still scheduled. Without
// scenes there is nothing to keep equal, so the call does nothing.
void UserDataBase::syncPresetGroup (int type)
{
    if (! model.hasScenes)
        return;

    {
        const juce::ScopedLock sl (lock);
        switch (type)
        {
            case SYNC_SCENE_PEDAL:
                copyGroupToAllParts (model.layout.pedalGroup, model.layout.pedalGroupLength);
                break;
            case SYNC_SCENE_NAME:
                copyGroupToAllParts (model.layout.name, model.nameLength);
                break;
            case SYNC_SCENE_MODULE_ORDER:
                copyGroupToAllParts (model.layout.moduleOrder, model.moduleOrderLength);
                break;
            default:
                break;
        }
    }

    scheduleValuesChanged();
}

void UserDataBase::scheduleValuesChanged() const
{
    // The lambda captures nothing, so it stays valid even if this object is gone by the time it
    // runs.
    if (model.postsValuesChanged)
        protocolbus::later (protocolbus::handOverMs, [] { protocolbus::post (NOTIFY_PRESET_VALUES_CHANGED); });
}

// For edits both model switches must be on: this one, and postsValuesChanged in the method it
// calls.
void UserDataBase::scheduleEditValuesChanged() const
{
    if (model.editsPostValuesChanged)
        scheduleValuesChanged();
}
