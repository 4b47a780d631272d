#pragma once

/*  The simulated KR58, KR58MK2, KR212, KR916 and KR580MK2 (one design, a table per model).

    The profile answers every request of the family's protocol as the device does, keeps
    its own stored data (public members; lock with device.lockState() when the device
    runs) and builds the device's unsolicited messages. Its sizes come from its own
    KrSimModel table, not from the program's model descriptions, so a wrong size on
    either side shows up as a difference.

        auto profile = sim::makeKr58Profile();
        profile->fillTestData (7);
        auto device = harness.ports().addDevice (profile);

    Acknowledgements that carry a done flag (0B 03 byte 7, 0C 03 byte 8, 11 03 byte 6 = 3,
    61 03 byte 6 = 3) set it on the last part of a transfer only.
*/

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "demo/SimDevice.h"

namespace sim
{
/** A preset name a player might give preset n ("Blues Lead", "Blues Lead 2", ...). */
juce::String plausiblePresetName (int n);

/** What a device of the model holds in a preset, for presets like a real device's: the
    number of effect models per module (without BYPASS), the impulse-response types, and
    the few parameters whose range is narrower than 0..100. */
struct KrSimCatalogue
{
    struct NarrowParameter
    {
        int module, type, parameter, highest;
    };

    std::array<int, 9> effectCounts;            ///< modules 0..8 (WAH .. RVB)
    std::vector<int> cabinetTypes;              ///< IR types of speaker cabinets for any amplifier
    std::vector<std::pair<int, int>> ownCabinets; ///< (amplifier type, IR type of its own combo cabinet)
    int userIRType;                             ///< the preset's own response (chosen where one is stored)
    int microphoneCount;
    std::vector<NarrowParameter> narrowParameters;
    bool stompSwitches;                         ///< bytes 131..133 hold the stomp assignments
    int collectionIRType = -1;                  ///< a response of the collection, its slot in the microphone byte

    // Where the later models keep what the KR58 keeps elsewhere (-1: not in the part).
    bool secondLayout = false;    ///< KR212, KR916, KR580MK2: no WAH, a ten-block row, no link flags
    int masterVolumeOffset = 89;
    int tempoModeOffset = 90;
    int chainLayoutOffset = -1;   ///< KR212: the patch level's position (0 or 1)
    int moduleOnMasksOffset = -1; ///< KR916: a word of module-on bits per scene
    bool fixedChain = false;      ///< KR212: the row never changes order
    bool twelveModules = false;   ///< KR212: module 11 (the patch level's own switch) is in use
    int wahTypes = 0;             ///< KR916, KR580MK2: module 0 holds the pedal page's wah type 1..wahTypes
};

/** What the simulated device knows about its model. */
struct KrSimModel
{
    const char* portName;
    int presetCount;
    int partSize;
    int partsPerPreset;
    int systemSize;
    int deviceStateSize;
    int midiTableSize;
    int collectionSlots;
    bool neuralSlots;      ///< answers query 60 and command 58
    bool pedalAndLink;     ///< answers command 0D, and 13 where pedalBytes is not 0
    bool cpuLoad;          ///< answers command 05
    bool currentPresetSet; ///< takes 0C 01
    int nameOffset;
    int tempoHighOffset;
    int pedalGroupOffset;  ///< -1 without pedal settings
    int moduleOrderOffset;
    int linkFlagsOffset;   ///< -1 without a module link; the link byte on the second generation
    int pedalBytes = 9;    ///< pedal bytes in 13 01 and 13 02: 9, 5 (second generation) or 0 (none)
    bool linkInSetMessage = true; ///< 0D 01 carries the link flags after the order
    const KrSimCatalogue* catalogue = nullptr; ///< presets like a real device's; random bytes without
    int drumEnableEntry = 81; ///< controller-table entry of "Drum Enable"; type, level, loop level, loop state follow
    int expTargetOffset = -1; ///< part byte of the expression pedal's target where the pedal page edits one byte

    /** What the system block holds besides the USB levels and the routing byte; -1: nothing. */
    struct SystemFields
    {
        int routingFlags = 0x10;  ///< routing-byte bits beside the mode: Loopback (KR58s: wet sync, output pair)
        int bootPicture = -1;     ///< the user boot-up picture switch
        int dryWet = -1;
        bool microphone = false;  ///< noise-gate threshold 4, decay 5, AUX IN 6, microphone volume 20
        int footswitchMode = -1;  ///< 0 preset down/up, 1 scene down/up, 2 scene down, preset up
        int s3Switch = -1;
    };
    SystemFields system;

    int presetSize() const { return partSize * partsPerPreset; }
};

/** The simulated device of one KR-family model. Handlers run on the device thread with
    the state lock held. */
class KrFamilyProfile : public SimDeviceProfile
{
public:
    explicit KrFamilyProfile (const KrSimModel& model);

    juce::String getInputPortName() const override { return model.portName; }
    void handleMessage (const juce::MidiMessage& received, SimDevice& device) override;

    /** Fills every stored block with varied data derived from seed (raw-travelling blocks
        stay below 128). Models with a catalogue then get presets like a real device's
        (fillPlausiblePresets); the others keep random preset bytes under plausible names
        and tempos. */
    void fillTestData (int seed);

    /** The name of the impulse response fillTestData stores for preset n (every third one). */
    juce::String irNameOf (int preset) const;

    /** Whether fillTestData leaves collection slot s as a device leaves a slot never written:
        entry flag 0 and an empty name. */
    bool isNeverFilledCollectionSlot (int slot) const;

    /** The name fillTestData gives collection slot s: "Collection " and the slot's row number,
        empty for a never-filled slot. */
    juce::String collectionNameOf (int slot) const;

    /** Sets the controller table to entry r = controller (r + by) mod 128; 0 is the table a
        device starts with. */
    void shiftMidiTable (int by);

    /** The collection slot fillTestData gives preset n when its cabinet is the collection:
        always a filled one. */
    int collectionSlotOf (int preset) const;

    /** fillTestData without the catalogue: every preset byte random (names printable). */
    void fillRandomTestData (int seed);

    /** Stored presets and the current preset like a real device's: valid effect models
        and parameter values, varied chains, names and tempos. */
    void fillPlausiblePresets (int seed);

    /** Drum and looper blocks like a device's: values inside their ranges, the looper idle. */
    void fillDrumAndLooper (juce::Random& random);

    /** The pedal and footswitch assignments of stored preset n, as a player sets them up:
        an expression pedal on the wah or a parameter, footswitches on tap tempo or scenes. */
    void writePedalAssignments (uint8_t* part, int preset) const;

    /** The system block's settings like a device's (levels, a routing mode, the model's own
        switches within their choices); bytes the program does not read keep their values. */
    void fillSystemSettings (juce::Random& random);

    /** The looper's state after a command (1 REC, 2 STOP, 4 CLEAR, 8 UNDO/REDO) in a state; the
        same state when the looper ignores the command there. The idle looper holds no loop, so
        REC there records anew. */
    static uint8_t looperStateAfter (uint8_t state, bool autoRecord, int command);

    /** A 15-byte device notification F0 43 58 70 7E 02 cmd sub b8..b13 F7. */
    static juce::MidiMessage notification (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> data);

    /** The model table. */
    const KrSimModel& getModel() const { return model; }

    /** Stored preset n (presetSize bytes). */
    uint8_t* preset (int n) { return presets.data() + n * model.presetSize(); }

    //==============================================================================
    // Stored data.
    const KrSimModel model;
    juce::String firmware { "1.0.0" };
    juce::String identity { "PELDEV01" };
    bool acceptVersion = true;
    std::vector<uint8_t> receivedVersion;

    std::vector<uint8_t> systemBlock, deviceState, midiTable;
    std::array<uint8_t, 4> looper {};
    std::array<uint8_t, 8> drum {};
    uint8_t pedalType = 1;
    uint8_t cpuLoad1 = 12, cpuLoad2 = 34;
    uint8_t tempoMode = 0;

    std::vector<uint8_t> currentPreset;
    std::vector<uint8_t> presets;
    std::vector<std::array<uint8_t, 36>> irEntries, collectionEntries;
    std::map<int, std::vector<float>> irSamples, collectionSamples;          // buffer order, 2048
    std::map<int, std::vector<int16_t>> irCurves, collectionCurves;          // 640 (600 used)

    /** Neural model slots a device reports (the program lists ten). */
    static constexpr int neuralSlotsOfADevice = 10;
    int neuralSlotCount = 0;
    int neuralSecondCount = 0;
    std::vector<juce::String> neuralNames;
    std::vector<uint8_t> neuralUpload;                                        // last model payload
    int neuralUploadsFinished = 0;
    std::map<int, std::vector<uint8_t>> neuralInfo;                          // per slot, 128 bytes
    std::map<int, std::vector<uint8_t>> neuralModels;                        // per slot, the whole payload
    std::map<int, int> neuralModelKinds;                                      // per slot, the data's sub-kind

    int pictureBytesReceived = 0;
    std::vector<uint8_t> bootPicture;                                         // 768,000 bytes as received
    std::vector<int> pictureOffsets;                                          // offset of every piece, in order
    uint8_t userFactory = 0xFF;
    uint8_t importState = 0xFF;

    /** Bytes of the next replyFaultCount replies pass through replyFault before they are
        sent (a short reply, a wrong index). Set under the state lock. */
    std::function<void (std::vector<uint8_t>&)> replyFault;
    int replyFaultCount = 0;

    /** False: an entry write (09 01, 6C 01) is acknowledged and not stored. */
    bool storeEntries = true;

    /** Number of requests received per command byte (byte 4; 0x100 + q for the queries). */
    std::map<int, int> requestCounts;

private:
    void reply (SimDevice& device, std::vector<uint8_t> bytes);
    void ack (SimDevice& device, uint8_t command, std::initializer_list<uint8_t> data);
    void replyDeviceState (SimDevice& device);
    void selectPreset (int n);
    void handleControlChange (int controller, int value, SimDevice& device);
    void replyBlock (SimDevice& device, uint8_t command, int slot, int offset, bool curve, bool collection);
    void storeBlock (const uint8_t* block, uint8_t command);
    void replyNeuralInfo (SimDevice& device, uint8_t bank, uint8_t slot, uint8_t kind);
    void handleNeuralChunk (SimDevice& device, const uint8_t* m, int size);
    std::vector<float>& samplesFor (bool collection, int slot);
    static std::vector<float> cabinetResponse (int slot);
    void writeModuleOnMasks (uint8_t* stored, int at) const;
    std::vector<int16_t>& curveFor (bool collection, int slot);
};

/** The models. The second generation (KR916, KR580MK2) keeps its device state as the
    reply carries it: 0 preset, 1 selected module, 2 unused, 3 scene. */
const KrSimModel& kr58SimModel();

/** What a KR58 (or, mk2, a KR58MK2) holds in its presets. */
const KrSimCatalogue& kr58SimCatalogue (bool mk2);

/** What a KR212, KR916 or KR580MK2 holds in its presets. */
enum class KrLaterModel
{
    kr212,
    kr916,
    kr580mk2
};
const KrSimCatalogue& krLaterSimCatalogue (KrLaterModel which);
const KrSimModel& kr58mk2SimModel();
const KrSimModel& kr212SimModel();
const KrSimModel& kr916SimModel();
const KrSimModel& kr580mk2SimModel();

std::shared_ptr<KrFamilyProfile> makeKr58Profile();
std::shared_ptr<KrFamilyProfile> makeKr58Mk2Profile();
std::shared_ptr<KrFamilyProfile> makeKr212Profile();
std::shared_ptr<KrFamilyProfile> makeKr916Profile();
std::shared_ptr<KrFamilyProfile> makeKr580Mk2Profile();

/** The profile of a model named "KR58", "KR58MK2", "KR212", "KR916" or "KR580MK2", filled
    with test data (for sim::registerForCommandLine); null for any other name. */
std::shared_ptr<KrFamilyProfile> makeKrProfile (const juce::String& modelName);
} // namespace sim
