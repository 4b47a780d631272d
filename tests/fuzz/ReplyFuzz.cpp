// Device replies of both protocol families, handed to the protocol objects' reply checkers as
// the MIDI input thread would (with no waiting request).

#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "protocol/tvb550/PelMidiTransmission.h"

#include <iterator>
#include <vector>

namespace
{
using KrChecker = int (PelMidiTransmissionBase::*) (const juce::MidiMessage&, const PelMidiTransmissionBase::SendData*);
using TvbChecker = int (PelMidiTransmission::*) (const juce::MidiMessage&, const PelMidiTransmission::SendData*);

// The second input byte indexes this table modulo its length, and the reply seeds name their
// checker by position: 4 is getPresetCheck and 16 the last entry. Inserting or reordering entries
// sends existing corpus files to other checkers.
const KrChecker krCheckers[] = {
    &PelMidiTransmissionBase::getDeviceInfoCheck,    &PelMidiTransmissionBase::setMarovistaVersionCheck,
    &PelMidiTransmissionBase::getDeviceStateCheck,   &PelMidiTransmissionBase::getBPMCheck,
    &PelMidiTransmissionBase::getPresetCheck,        &PelMidiTransmissionBase::getCurrentPresetCheck,
    &PelMidiTransmissionBase::sendSavePresetCheck,   &PelMidiTransmissionBase::getIRCrcAndNameCheck,
    &PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck, &PelMidiTransmissionBase::getSystemSetCheck,
    &PelMidiTransmissionBase::getMidiSetCheck,       &PelMidiTransmissionBase::getPedalSetCheck,
    &PelMidiTransmissionBase::getLoopSetCheck,       &PelMidiTransmissionBase::getDrumSetCheck,
    &PelMidiTransmissionBase::getModuleLinkCheck,    &PelMidiTransmissionBase::getBlackBoxGen_Check,
    &PelMidiTransmissionBase::getBlackBoxInfo_Check,
};

// Indexed in the same way, with its own length: a second byte of 6 gives 6 % 5 = 1,
// getDeviceStateCheck.
const TvbChecker tvbCheckers[] = {
    &PelMidiTransmission::getDeviceInfoCheck, &PelMidiTransmission::getDeviceStateCheck,
    &PelMidiTransmission::getPresetCheck,     &PelMidiTransmission::getCurrentPresetCheck,
    &PelMidiTransmission::importIR_Check,
};

// Expects 0 to 4. The default case takes 4, and the caller has already dealt with 5, which belongs
// to the other family's class.
PelMidiTransmissionBase& krProtocol (int pick)
{
    switch (pick)
    {
        case 0:  return *PelMidiTransmissionKR58::getInstance();
        case 1:  return *PelMidiTransmissionKR58MK2::getInstance();
        case 2:  return *PelMidiTransmissionKR212::getInstance();
        case 3:  return *PelMidiTransmissionKR916::getInstance();
        default: return *PelMidiTransmissionKR580MK2::getInstance();
    }
}
} // namespace

// Byte 0 picks the protocol object, byte 1 the checker, and the remaining bytes become the message
// body.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Both picks must be there. An input of exactly two bytes is still run, as the empty message
    // F0 F7.
    if (size < 2)
        return 0;

    // A system-exclusive message framed as the device frames it, whatever the bytes inside.
    std::vector<uint8_t> bytes { 0xF0 };
    bytes.insert (bytes.end(), data + 2, data + size);
    bytes.push_back (0xF7);
    // The message takes its own copy of the bytes, so it does not depend on the vector afterwards.
    const juce::MidiMessage reply (bytes.data(), (int) bytes.size());

    const int model = data[0] % 6;
    if (model == 5)
    {
        auto& protocol = *PelMidiTransmission::getInstance();
        (protocol.*tvbCheckers[data[1] % std::size (tvbCheckers)]) (reply, nullptr);
        return 0;
    }
    // The checker is called through a pointer to a base class member, so a virtual one still
    // reaches the override of the model picked.
    auto& protocol = krProtocol (model);
    (protocol.*krCheckers[data[1] % std::size (krCheckers)]) (reply, nullptr);
    return 0;
}
