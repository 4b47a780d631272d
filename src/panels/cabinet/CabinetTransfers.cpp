#include "panels/cabinet/CabinetTransfers.h"

#include "app/CommonCode.h"
#include "app/core/FirstOutcome.h"
#include "panels/cabinet/CabinetModel.h"
#include "panels/cabinet/CabinetPages.h"
#include "protocol/TransferReports.h"
#include "protocol/UserDataBase.h"

namespace cabinettransfers
{
namespace
{
/** Gives the slot entry and drops its record, in one step under the state's lock. */
void setEntryDroppingRecord (UserDataBase& state, IRSlot slot, const IREntry& entry)
{
    const juce::ScopedLock sl (state.getLock());
    if (slot.target == IRTarget::collection)
    {
        state.setCollectionIREntry (slot.index, &entry);
        state.deleteCollectionIRFile (slot.index);
    }
    else
    {
        state.setPresetIREntry (slot.index, &entry);
        state.deletePresetIRFile (slot.index);
    }
}
} // namespace

bool deviceConnected()
{
    return PelMidiTransmissionBase::deviceConnected();
}

void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done)
{
    auto once = std::make_shared<FirstOutcome<bool>> (std::move (done));

    // Without a device the request is dropped and no answer would ever come.
    if (! deviceConnected())
    {
        once->finish (false);
        return;
    }

    // An unplug drops the request without its completion: its transfer's failure answers then.
    const juce::PEL_MIDI_IO::TransferScope scope (transferreports::exchangeOfItsOwn ([once] { once->finish (false); }));
    protocol.applyCollectionIR (slot, [once] (int status, void*, unsigned int) {
        once->finish (status == PelMidiTransmissionBase::statusDone);
    });
}

juce::PEL_MIDI_IO::TransferPtr importUpload()
{
    // A handler of its own, if empty: a block given up raises no connection alert either.
    return std::make_shared<juce::PEL_MIDI_IO::Transfer> ([] {});
}

bool confirms (const std::optional<IREntry>& reported, const juce::String& name)
{
    IREntry expected;
    expected.setName (name);
    return reported.has_value() && reported->hasResponse() && reported->getName() == expected.getName();
}

void restoreAfterFailedUpload (PelMidiTransmissionBase& protocol, IRSlot slot, const IREntry& previous, Upload upload,
                               const std::optional<IREntry>& reported, std::function<void()> done)
{
    auto& state = protocol.getUserData();
    if (upload == Upload::notSent)
    {
        // Nothing reached a device: the record still describes what the slot holds.
        if (slot.target == IRTarget::collection)
            state.setCollectionIREntry (slot.index, &previous);
        else
            state.setPresetIREntry (slot.index, &previous);
        done();
        return;
    }

    setEntryDroppingRecord (state, slot, previous);

    auto* p = &protocol;
    auto fetch = [p, slot, done] (const IREntry& entry) {
        setEntryDroppingRecord (p->getUserData(), slot, entry);
        if (! entry.hasResponse())
        {
            done();
            return;
        }
        p->downloadIR (slot.target == IRTarget::collection, slot.index);
        // Answered after the download's last block.
        p->readIREntry (slot.target, slot.index, [done] (std::optional<IREntry>) { done(); });
    };

    if (reported.has_value())
    {
        fetch (*reported);
        return;
    }
    protocol.readIREntry (slot.target, slot.index, [fetch, done] (std::optional<IREntry> entry) {
        if (entry.has_value())
            fetch (*entry);
        else
            done();
    });
}

void settleImport (const CabinetModel& model, std::shared_ptr<const CabinetImport> import, IRTarget target, Upload upload,
                   ImportAnswer answer)
{
    const IRSlot slot { target, (uint8_t) import->slot };
    const auto* m = &model;
    model.protocol().readIREntry (target, slot.index, [m, import, slot, upload, answer] (std::optional<IREntry> reported) {
        if (! answer.claim())
            return;
        const bool tell = answer.shown();
        auto& state = m->state();

        if (confirms (reported, import->name))
        {
            const auto record = import->record();
            if (slot.target == IRTarget::collection)
            {
                state.setCollectionIREntry (slot.index, &*reported);
                state.writeCollectionIRFile (&record);
            }
            else
            {
                state.setPresetIREntry (slot.index, &*reported);
                state.writePresetIRFile (&record);
            }
            if (tell)
                CommonCode::getInstance()->showHints (HINT_IR_UPDATE);
            if (answer.stored)
                answer.stored();
            return;
        }

        // Nothing shows a response the device did not take: the slot shows what the device
        // reports holding.
        if (tell)
            CabinetVeil::tellNotConfirmed();
        const std::function<void()> restored = answer.restored ? answer.restored : std::function<void()> ([] {});
        restoreAfterFailedUpload (m->protocol(), slot, import->previous, upload, reported, restored);
        restored();
    });
}
} // namespace cabinettransfers
