#pragma once

/*  The simulated TVB-550 ("PEL TVB-550"): answers the device's own dialect
    (F0 00 11 22 66 00 70 command ... F7) as the device does and keeps its own data.

        auto profile = std::make_shared<sim::Tvb550Profile>();
        profile->fillTestData (7);
        auto device = engine.ports().addDevice (profile);

    Sizes and the impulse-response packing are written here independently of the program's
    code, so a mistake on either side shows as a difference.

    Impulse-response uploads: every packet is acknowledged with a 13-byte message whose
    byte 11 is "f", except the end packet, which gets "v" (stored). So a transfer finishes
    once and the program's "stored" reaction runs once per upload. The device checks every
    data packet's sum and index and the summary's total and count, and stores the block for
    the slot only when all of them agree.

    Downloads (59 7F 7F 7F slot): the device answers with the start packet, 84 data packets,
    the summary and the end packet of the slot's stored block (zeros when it has none).

    Handlers run on the device thread with the state lock held; tests lock with
    device->lockState() before touching the public data while the device runs.
*/

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "demo/SimDevice.h"

namespace sim
{
class Tvb550Profile : public SimDeviceProfile
{
public:
    using Bytes = std::vector<uint8_t>;
    using Preset = std::array<uint8_t, 103>;

    static constexpr int presetSize = 103;
    static constexpr int presetCount = 72;
    static constexpr int stateSize = 7;
    static constexpr int irBlockBytes = 8192;
    static constexpr int packetSize = 128;
    static constexpr int dataPerPacket = 98;

    juce::String getInputPortName() const override { return "PEL TVB-550"; }
    void handleMessage (const juce::MidiMessage& received, SimDevice& device) override;

    /** Fills texts, state, presets (the KR catalogue's names, some with user impulse
        responses) and blocks from a seed. */
    void fillTestData (int seed);

    /** The impulse-response name fillTestData gives a preset that holds one. */
    static juce::String irNameOf (int n);

    //==============================================================================
    // The device's data.
    juce::String firmware = "TVB-550 V1.02.07";
    juce::String identity = "TVB-550";
    std::array<uint8_t, stateSize> deviceState {};
    Preset currentPreset {};
    std::vector<Preset> presets = std::vector<Preset> (presetCount);
    std::map<int, Bytes> irBlocks;   ///< slot -> 8,192 stored bytes

    /** Answers the application version with byte 7 = 0 (refused) when set. */
    bool refuseVersion = false;

    /** Fault knob: when not negative, a download sends only this many of its packets and
        then goes quiet (the end packet never comes). */
    int downloadPacketsBeforeSilence = -1;

    //==============================================================================
    // What the program did.
    std::vector<std::pair<int, int>> controlChanges;   ///< (controller, value) on channel 1
    std::vector<Bytes> irSlotMessages;                   ///< 29 current slot
    int uploadsStored = 0;                                ///< uploads whose end packet stored a block
    int uploadsRefused = 0;                               ///< uploads that ended with a fault
    int lastUploadSlot = -1;
    std::vector<int> uploadedSlots;                       ///< slot of every stored upload, in order

    //==============================================================================
    // Messages the device sends on its own (send with device.sendUnsolicited).
    static Bytes tempoMessage (int high, int low);
    static Bytes moduleMessage (int module, int state, const std::array<uint8_t, 7>& group);
    static Bytes ampMessage (int state, int cabinet, int microphone, const std::array<uint8_t, 7>& group, int micPosition);
    static Bytes currentPresetMessage (int number, const Preset& preset);
    static Bytes storedPresetMessage (int number, const Preset& preset);

    /** The 87 packets of a block for a slot, as the device sends them. */
    static std::vector<Bytes> transferPackets (const Bytes& block, int slot);

    /** One data packet (offset and index as given; its sum made right unless `breakSum`). */
    static Bytes dataPacket (int offset, int index, const uint8_t* bytes98, bool breakSum = false);

    /** The end packet of a download. */
    static Bytes endPacket();

    /** A preset with a name (preset-name codes) and, from a seed, what a player would store:
        valid effect models, amplifier and cabinet, parameters inside their controls' ranges,
        one of the four chain layouts (MOD and DLY position flags) and a tempo of 60-180; when
        irName is not empty, a user impulse response named irName. */
    static Preset makePreset (int seed, const juce::String& name, const juce::String& irName);

private:
    void handleIRPacket (const uint8_t* p, SimDevice& device);
    static Bytes frame (uint8_t command, const Bytes& payload);

    // Upload being received.
    Bytes upload;
    int uploadSlot = -1;
    int uploadPackets = 0;
    uint32_t uploadTotal = 0;
    bool uploadOk = false;
    bool summaryOk = false;
};

/** A simulated TVB-550 with test data from a seed. */
std::shared_ptr<Tvb550Profile> makeTvb550Profile (int seed = 7);
} // namespace sim
