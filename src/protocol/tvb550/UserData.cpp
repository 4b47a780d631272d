/*
 * Keeps the program's copy of what the device holds, as raw bytes in the device's own layout, and
 * translates between those bytes and names, parameter ids and preset numbers. A preset enters the
 * store through setPresetData, becomes the working copy through selectPreset, is edited there byte
 * by byte, and returns to the store through saveCurrentPreset. The module slot states run beside
 * the working copy and decide which modules survive a save. One lock guards the shared state, and
 * the custom cabinet's name is refreshed after a whole preset has been loaded or saved.
 */
#include "protocol/tvb550/UserData.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>

namespace
{
// A character's position is its code, so the order is part of the data format: A is 0, a is 26,
// the digit 0 is 52 and the space is 62. Moving a character would change how names already stored
// are read.
constexpr char presetAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ?!-':&@,.";
constexpr char irAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ: +.-";

// These catch a character added or lost, but not two exchanged; presetNameSpace and irNameSpace
// must also be kept in step with the strings by hand.
static_assert (sizeof (presetAlphabet) - 1 == UserData::presetNameCodeCount, "72 preset-name codes");
static_assert (sizeof (irAlphabet) - 1 == UserData::irNameCodeCount, "40 impulse-response-name codes and code 40");

constexpr uint8_t presetNameSpace = 62;
constexpr uint8_t irNameSpace = 37;
constexpr int presetsPerBankRow = 4;

/** Code of a character in an alphabet, or -1. */
int codeOf (const char* alphabet, int alphabetSize, juce::juce_wchar c)
{
    // The cast through unsigned char keeps the comparison the same whether plain char is signed or
    // not.
    for (int i = 0; i < alphabetSize; ++i)
        if (static_cast<juce::juce_wchar> (static_cast<unsigned char> (alphabet[i])) == c)
            return i;
    return -1;
}

// Keeps the low eight bits without a range check, so 256 becomes 0 and -1 becomes 255.
uint8_t byteOf (int value) noexcept { return static_cast<uint8_t> (value); }
} // namespace

const char* UserData::presetNameAlphabet() noexcept { return presetAlphabet; }
const char* UserData::irNameAlphabet() noexcept { return irAlphabet; }

//==============================================================================
UserData::UserData()
{
    // The preferences are loaded before the object is registered, so they are in place by the time
    // the catalogue can reach it as its preset source.
    preferences = appPreferencesFile::readAndRewrite();
    ModelerConfig::getInstance()->setPresetSource (this);
}

UserData::~UserData()
{
    // Asking for the instance without creating it keeps shutdown from building a new catalogue
    // just to clear its pointer. If the catalogue still exists, it must not keep a pointer to this
    // object.
    if (auto* config = ModelerConfig::getInstanceWithoutCreating())
        config->setPresetSource (nullptr);
}

juce::String UserData::getDeviceName() const
{
    // The text is copied out under the lock, because the setter may replace the string on another
    // thread.
    const juce::ScopedLock sl (lock);
    return deviceName;
}

void UserData::setDeviceName (juce::String name)
{
    const juce::ScopedLock sl (lock);
    deviceName = std::move (name);
}

juce::String UserData::getFirmwareVersion() const
{
    const juce::ScopedLock sl (lock);
    return firmwareVersion;
}

void UserData::setFirmwareVersion (juce::String version)
{
    const juce::ScopedLock sl (lock);
    firmwareVersion = std::move (version);
}

//==============================================================================
void UserData::setDeviceState (const uint8_t* block)
{
    if (block == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    std::memcpy (deviceState.data(), block, deviceState.size());
    // The bank kind is derived from byte 0 and must change with it: 35 gives 1, 36 gives 2, and
    // 255 (none marked) also gives 2.
    bankKind = deviceState[STATE_CURRENT_PRESET] < userPresetCount ? 1 : 2;
}

std::array<uint8_t, UserData::deviceStateSize> UserData::getDeviceStateBlock() const
{
    const juce::ScopedLock sl (lock);
    return deviceState;
}

void UserData::setCurrentPresetIndex (int index)
{
    const juce::ScopedLock sl (lock);
    deviceState[STATE_CURRENT_PRESET] = byteOf (index);
    bankKind = deviceState[STATE_CURRENT_PRESET] < userPresetCount ? 1 : 2;
}

int UserData::getCurrentPresetIndex() const
{
    const juce::ScopedLock sl (lock);
    return deviceState[STATE_CURRENT_PRESET];
}

int UserData::getCurrentPresetBank() const
{
    const juce::ScopedLock sl (lock);
    return bankKind;
}

// Generates a locked setter and getter for one byte of the state block; values are cut to eight
// bits and not range-checked. The current preset's position has its own functions instead, because
// bankKind has to follow it.
#define MAROVISTA_TVB_STATE_BYTE(Setter, Getter, position) \
    void UserData::Setter (int value)                      \
    {                                                      \
        const juce::ScopedLock sl (lock);                  \
        deviceState[position] = byteOf (value);            \
    }                                                      \
    int UserData::Getter() const                           \
    {                                                      \
        const juce::ScopedLock sl (lock);                  \
        return deviceState[position];                      \
    }

MAROVISTA_TVB_STATE_BYTE (setDeviceStateByte1, getDeviceStateByte1, STATE_TOGGLE)
MAROVISTA_TVB_STATE_BYTE (setMasterVolume, getMasterVolume, STATE_MASTER_VOLUME)
MAROVISTA_TVB_STATE_BYTE (setSelectedModule, getSelectedModule, STATE_SELECTED_MODULE)
MAROVISTA_TVB_STATE_BYTE (setSystemRoutingMode, getSystemRoutingMode, STATE_ROUTING_MODE)
MAROVISTA_TVB_STATE_BYTE (setUsbRecordingLevel, getUsbRecordingLevel, STATE_USB_RECORDING)
MAROVISTA_TVB_STATE_BYTE (setUsbPlaybackLevel, getUsbPlaybackLevel, STATE_USB_PLAYBACK)

#undef MAROVISTA_TVB_STATE_BYTE

//==============================================================================
uint8_t* UserData::getCurrentPreset()
{
    // Writes through this pointer bypass markHeldModules and the cabinet name refresh, so replace
    // a whole preset with setCurrentPresetData instead.
    return currentPreset.data();
}

std::array<uint8_t, UserData::presetSize> UserData::getCurrentPresetCopy() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset;
}

void UserData::markHeldModules()
{
    // Bytes 0 to 10 are covered, which includes the cabinet and the microphone. A non-zero byte
    // gives state 2 and a zero byte gives 0, so a preset saved straight after loading loses no
    // module.
    for (int m = 0; m < moduleCount; ++m)
        moduleSlotStates[static_cast<size_t> (m)] = currentPreset[static_cast<size_t> (m)] != 0 ? moduleHeld : 0;
}

void UserData::setCurrentPresetData (const uint8_t* preset)
{
    if (preset == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        std::memcpy (currentPreset.data(), preset, currentPreset.size());
        markHeldModules();
    }

    // Called after the block above has released its lock, so this function does not hold it while
    // calling into the catalogue.
    refreshCustomCabinetName();
}

void UserData::setModuleState (int module, int value)
{
    if (! isModule (module))
        return;

    // The slot state is left alone here. A module switched on while its slot state is 0 or 1 is
    // still zeroed by saveCurrentPreset, unless setModuleSlotState marks it as held first.
    const juce::ScopedLock sl (lock);
    currentPreset[static_cast<size_t> (module)] = byteOf (value);

    if (module == AMP_MODULE && value == 0)
        currentPreset[CABINET_SELECTION] = 0;
}

int UserData::getModuleState (int module) const
{
    if (! isModule (module))
        return 0;

    const juce::ScopedLock sl (lock);
    return currentPreset[static_cast<size_t> (module)];
}

int UserData::parameterByte (int parameterId) noexcept
{
    // Ids run on without gaps, while each group of six parameters in the preset is preceded by a
    // type byte. The added 1 skips the first type byte and the division skips one more per group:
    // id 11 is byte 12, id 16 is byte 17, id 17 is byte 19 (18 being a type byte), and id 58 is
    // byte 66.
    if (parameterId >= firstParameterId && parameterId <= lastParameterId)
        return parameterId + 1 + (parameterId - firstParameterId) / parametersPerModule;

    if (parameterId == extraParameterId)
        return PARAMETER_74;

    // Callers must test for this before indexing, because the value is cast to size_t.
    return -1;
}

void UserData::setParameterValue (int parameterId, int value)
{
    const int at = parameterByte (parameterId);
    if (at < 0)
        return;

    const juce::ScopedLock sl (lock);
    currentPreset[static_cast<size_t> (at)] = byteOf (value);
}

int UserData::getParameterValue (int parameterId) const
{
    const int at = parameterByte (parameterId);
    if (at < 0)
        return 0;

    const juce::ScopedLock sl (lock);
    return currentPreset[static_cast<size_t> (at)];
}

int UserData::getModuleTypeByParameter (int parameterId) const
{
    // Only the first id of a group is accepted: 17 is group 1 and reads byte 11 + 7 = 18, while 18
    // returns 0.
    if (parameterId < firstParameterId || parameterId > lastParameterId
        || (parameterId - firstParameterId) % parametersPerModule != 0)
        return 0;

    const int group = (parameterId - firstParameterId) / parametersPerModule;
    const juce::ScopedLock sl (lock);
    return currentPreset[static_cast<size_t> (FIRST_MODULE_GROUP + moduleGroupSize * group)];
}

int UserData::getSelectedModuleType() const
{
    const juce::ScopedLock sl (lock);
    const int m = deviceState[STATE_SELECTED_MODULE];
    constexpr int lastEffectModule = 8;
    // This reads the module state bytes 1 to 8, not the type bytes of the parameter groups. Other
    // selections give 0, so the amplifier is included but the cabinet and microphone are not.
    return m >= 1 && m <= lastEffectModule ? currentPreset[static_cast<size_t> (m)] : 0;
}

void UserData::setCurrentPresetCabMicPosition (int position)
{
    const juce::ScopedLock sl (lock);
    currentPreset[MIC_POSITION] = byteOf (position);
}

int UserData::getCurrentPresetCabMicPosition() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset[MIC_POSITION];
}

void UserData::setCurrentPresetCabLevel (int level)
{
    const juce::ScopedLock sl (lock);
    currentPreset[CABINET_LEVEL] = byteOf (level);
}

int UserData::getCurrentPresetCabLevel() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset[CABINET_LEVEL];
}

void UserData::setCurrentPresetByte99 (int value)
{
    const juce::ScopedLock sl (lock);
    currentPreset[CONTROLLER_73] = byteOf (value);
}

void UserData::setCurrentPresetBpm (int high, int low)
{
    const juce::ScopedLock sl (lock);
    // Neither nibble is masked or checked against the tempo limits, so the caller must split the
    // value: 120 is passed as 7 and 8, and reads back as 7 x 16 + 8.
    currentPreset[TEMPO_HIGH] = byteOf (high);
    currentPreset[TEMPO_LOW] = byteOf (low);
}

int UserData::getCurrentPresetBpm() const
{
    constexpr int nibble = 16;
    const juce::ScopedLock sl (lock);
    return currentPreset[TEMPO_HIGH] * nibble + currentPreset[TEMPO_LOW];
}

void UserData::setCurrentPresetName (const uint8_t* encodedName)
{
    if (encodedName == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    // Always copies 19 bytes, count and codes together, so the source must be a full encoded name
    // even when the text is shorter.
    std::memcpy (currentPreset.data() + NAME_COUNT, encodedName, encodedPresetNameSize);
}

juce::String UserData::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    return decodePresetName (currentPreset[NAME_COUNT], currentPreset.data() + NAME_CODES);
}

void UserData::setCurrentPresetShortName (const uint8_t* encodedName)
{
    if (encodedName == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    std::memcpy (currentPreset.data() + IR_NAME_COUNT, encodedName, encodedIRNameSize);
}

juce::String UserData::getCurrentPresetShortName() const
{
    const juce::ScopedLock sl (lock);
    // A count above 10 means that no user impulse response is held. Without this test decodeIRName
    // would clamp a count such as 20 to 10 and return leftover codes as a name.
    if (currentPreset[IR_NAME_COUNT] > irNameLength)
        return {};
    return decodeIRName (currentPreset[IR_NAME_COUNT], currentPreset.data() + IR_NAME_CODES);
}

bool UserData::isCurrentPresetShortNameValid() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset[IR_NAME_COUNT] <= irNameLength;
}

//==============================================================================
bool UserData::initPresetData (const juce::String&)
{
    // The store is never reallocated: a reply being stored meanwhile cannot reach freed memory.
    const juce::ScopedLock sl (lock);
    // Only the store is cleared; the current preset and its number stay. A zeroed preset has an
    // impulse-response count of 0, so it passes isPresetShortNameValid and getPresetIRName gives
    // "ir" for it.
    for (auto& p : presets)
        p.fill (0);
    return true;
}

uint8_t* UserData::getPresetData (int n)
{
    // Takes no lock itself, since the lock has to cover the caller's use of the bytes and not just
    // this lookup.
    return isPresetNumber (n) ? presets[static_cast<size_t> (n)].data() : nullptr;
}

std::optional<std::array<uint8_t, UserData::presetSize>> UserData::getPresetDataCopy (int n) const
{
    if (! isPresetNumber (n))
        return std::nullopt;

    const juce::ScopedLock sl (lock);
    return presets[static_cast<size_t> (n)];
}

void UserData::setPresetData (int n, const uint8_t* preset)
{
    if (! isPresetNumber (n) || preset == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    std::memcpy (presets[static_cast<size_t> (n)].data(), preset, presetSize);
}

bool UserData::selectPreset (int n)
{
    {
        const juce::ScopedLock sl (lock);

        // Reselecting the current number returns false and leaves unsaved edits in place. When 255
        // is marked, every valid number differs from it and is loaded.
        if (! isPresetNumber (n) || n == deviceState[STATE_CURRENT_PRESET])
            return false;

        // The number, the bytes and the slot states change under one lock, so another thread
        // cannot see the new number with the old preset. The nested lock in setCurrentPresetIndex
        // is fine because the lock is re-entrant.
        setCurrentPresetIndex (n);
        currentPreset = presets[static_cast<size_t> (n)];
        markHeldModules();
    }

    refreshCustomCabinetName();
    return true;
}

namespace
{
/** A module in slot state 0 or 1 is no longer held by the current preset. */
bool isDropped (int slotState) noexcept
{
    // Any other value, moduleHeld among them, keeps the module.
    return slotState == 0 || slotState == 1;
}
} // namespace

void UserData::saveCurrentPreset (int n)
{
    if (! isPresetNumber (n))
        return;

    {
        const juce::ScopedLock sl (lock);
        setCurrentPresetIndex (n);

        for (int m = 0; m < moduleCount; ++m)
        {
            auto& state = moduleSlotStates[static_cast<size_t> (m)];
            if (isDropped (state))
            {
                // The working copy is cleaned as well as the stored one, so both are identical
                // afterwards. Only the state byte is zeroed; the module's type and parameter bytes
                // are saved as they are.
                currentPreset[static_cast<size_t> (m)] = 0;
                state = 0;
            }
        }

        // Must come after the loop, otherwise the dropped modules would be stored as still
        // present.
        presets[static_cast<size_t> (n)] = currentPreset;
    }

    refreshCustomCabinetName();
}

std::array<uint8_t, UserData::presetSize> UserData::getCurrentPresetAsStored() const
{
    const juce::ScopedLock sl (lock);
    // Applies the rule of saveCurrentPreset to a copy. The two loops must stay in step, or the
    // bytes returned here would differ from those a save puts in the store.
    auto preset = currentPreset;
    for (int m = 0; m < moduleCount; ++m)
        if (isDropped (moduleSlotStates[static_cast<size_t> (m)]))
            preset[static_cast<size_t> (m)] = 0;
    return preset;
}

void UserData::swapPresets (int a, int b)
{
    if (! isPresetNumber (a) || ! isPresetNumber (b))
        return;

    const juce::ScopedLock sl (lock);
    // Only the stored contents trade places. If a or b is the current preset, its number and the
    // working copy stay as they were.
    std::swap (presets[static_cast<size_t> (a)], presets[static_cast<size_t> (b)]);
}

void UserData::copyCurrentPresetIRNameTo (int n)
{
    if (! isPresetNumber (n))
        return;

    const juce::ScopedLock sl (lock);
    // The count travels with its codes, so the stored preset never pairs an old length with a new
    // name. The rest of preset n is untouched.
    std::memcpy (presets[static_cast<size_t> (n)].data() + IR_NAME_COUNT, currentPreset.data() + IR_NAME_COUNT,
                 encodedIRNameSize);
}

void UserData::restoreUserPresetsFromFactory()
{
    const juce::ScopedLock sl (lock);
    // Preset 36 is copied to 0 and 71 to 35; the factory half is only read.
    for (int i = userPresetCount; i < presetCount; ++i)
        presets[static_cast<size_t> (i - userPresetCount)] = presets[static_cast<size_t> (i)];
    // Marking 255 lets selectPreset load any preset next, including the number that was current
    // before. It also sets the bank kind to 2, and the working copy keeps its old bytes.
    setCurrentPresetIndex (noCurrentPreset);
}

juce::String UserData::getPresetName (int n) const
{
    if (! isPresetNumber (n))
        return {};

    const juce::ScopedLock sl (lock);
    const auto& p = presets[static_cast<size_t> (n)];
    return decodePresetName (p[NAME_COUNT], p.data() + NAME_CODES);
}

juce::String UserData::getPresetIRName (int n) const
{
    if (! isPresetNumber (n))
        return {};

    const juce::ScopedLock sl (lock);
    const auto& p = presets[static_cast<size_t> (n)];

    if (p[IR_NAME_COUNT] > irNameLength)
        return {};
    if (p[IR_NAME_COUNT] == 0)
        return "ir";
    return decodeIRName (p[IR_NAME_COUNT], p.data() + IR_NAME_CODES);
}

bool UserData::isPresetShortNameValid (int n) const
{
    // True here does not prove that the preset exists, so callers that need to know must check the
    // number themselves.
    if (! isPresetNumber (n))
        return true;

    const juce::ScopedLock sl (lock);
    return presets[static_cast<size_t> (n)][IR_NAME_COUNT] <= irNameLength;
}

juce::String UserData::getPresetNumberText (int n)
{
    n = std::max (0, n);
    if (n >= userPresetCount)
        n -= userPresetCount;

    // Rows hold four presets: 41 becomes 5 after the bank is removed, 5 / 4 + 1 gives 2 and 5 % 4
    // gives B, so the text is "2B". A negative number was raised to 0 and reads "1A".
    return juce::String::formatted ("%01d%c", n / presetsPerBankRow + 1, 'A' + n % presetsPerBankRow);
}

//==============================================================================
void UserData::encodePresetName (const juce::String& text, uint8_t* out)
{
    if (out == nullptr)
        return;

    // The caller's buffer must hold 19 bytes, as all of them are written. "Hi" becomes 2, 7, 34
    // and then sixteen zeros.
    const int length = std::min (text.length(), presetNameLength);
    out[0] = byteOf (length);

    for (int i = 0; i < presetNameLength; ++i)
    {
        // Code 0 is also the letter A, so the padding cannot mark the end of the name; only the
        // count byte does.
        uint8_t code = 0;
        if (i < length)
        {
            const int c = codeOf (presetAlphabet, presetNameCodeCount, text[i]);
            code = c >= 0 ? byteOf (c) : presetNameSpace;
        }
        out[1 + i] = code;
    }
}

void UserData::encodePresetIRName (const juce::String& text, uint8_t* out)
{
    if (out == nullptr)
        return;

    const int length = std::min (text.length(), irNameLength);
    out[0] = byteOf (length);

    for (int i = 0; i < irNameLength; ++i)
    {
        uint8_t code = 0;
        if (i < length)
        {
            // The alphabet has capitals only, so without the conversion small letters would turn
            // into spaces. "a-1" is written as 3, 10, 40, 1 and seven zeros, and reads back as
            // "A-1".
            const int c = codeOf (irAlphabet, irNameCodeCount, juce::CharacterFunctions::toUpperCase (text[i]));
            code = c >= 0 ? byteOf (c) : irNameSpace;
        }
        out[1 + i] = code;
    }
}

juce::String UserData::decodePresetName (int count, const uint8_t* codes)
{
    juce::String text;
    // The count may come straight from a device or file byte, so it is limited to the 18 codes
    // that follow it; null codes give an empty text.
    const int n = juce::jlimit (0, presetNameLength, count);

    // The bound on the code keeps an unknown byte from indexing past the end of the alphabet.
    for (int i = 0; codes != nullptr && i < n; ++i)
        text << (codes[i] < presetNameCodeCount ? presetAlphabet[codes[i]] : presetAlphabet[presetNameSpace]);

    return text;
}

juce::String UserData::decodeIRName (int count, const uint8_t* codes)
{
    juce::String text;
    const int n = juce::jlimit (0, irNameLength, count);

    // Code 40 is inside the bound and gives "-"; from 41 up a space is used.
    for (int i = 0; codes != nullptr && i < n; ++i)
        text << (codes[i] < irNameCodeCount ? irAlphabet[codes[i]] : irAlphabet[irNameSpace]);

    return text;
}

//==============================================================================
void UserData::setModuleSlotState (int module, int state)
{
    if (! isModule (module))
        return;

    const juce::ScopedLock sl (lock);
    // The state is stored unchecked and the preset byte does not change yet; a state of 0 or 1
    // takes effect at the next saveCurrentPreset.
    moduleSlotStates[static_cast<size_t> (module)] = state;
}

int UserData::getModuleSlotState (int module) const
{
    if (! isModule (module))
        return 0;

    const juce::ScopedLock sl (lock);
    return moduleSlotStates[static_cast<size_t> (module)];
}

uint8_t* UserData::getAppPreferences()
{
    return preferences.bytes;
}

bool UserData::saveAppPreferences()
{
    AppPreferences copy;
    {
        const juce::ScopedLock sl (lock);
        // The bytes are copied under the lock and written to disk after its release, so a thread
        // waiting for the device state is not held up by file access.
        copy = preferences;
    }
    return appPreferencesFile::save (copy);
}

//==============================================================================
void UserData::refreshCustomCabinetName()
{
    // The catalogue's lists are read by the panels on the message thread; a change made on
    // the MIDI input thread renames the entry there.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* config = ModelerConfig::getInstanceWithoutCreating())
            config->updateCustomCabinetName();
        return;
    }

    // The lambda captures nothing, so it does not depend on this object still existing when it
    // runs, and it looks the catalogue up again because that may be gone by then. The caller
    // returns before the entry is renamed.
    juce::MessageManager::callAsync ([] {
        if (auto* config = ModelerConfig::getInstanceWithoutCreating())
            config->updateCustomCabinetName();
    });
}
