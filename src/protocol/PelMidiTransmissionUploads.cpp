// Chunked and block uploads: neural-model slots (information record, model data, delete)
// and the boot-up picture.

#include "protocol/PelMidiTransmissionBase.h"

#include <algorithm>

#include "protocol/Bus.h"
#include "protocol/ProtocolMessages.h"
#include "protocol/ReplyChecks.h"
#include "transport/NotificationId.h"

using namespace sysex;
using namespace replychecks;

namespace
{
constexpr uint8_t kindModelData = 1;
constexpr uint8_t kindInfoWrite = 3;
constexpr uint8_t kindInfoWriteAlternate = 5;
constexpr uint8_t kindDelete = 6;

// The two halves of a model travel as one run of bytes, the second directly after the first.
constexpr int modelDataSize = 2 * PelMidiTransmissionBase::blackBoxHalfSize;
// Length of a chunk header after packing into 7-bit bytes, which is what the length checks on
// received messages must count with.
constexpr int chunkHeaderWire = static_cast<int> (packedLength (ChunkHeader::size));

constexpr int pictureBytesPerMessage = blockDataSize;
// Each picture block starts with its offset in the picture; the field is as wide as the room
// blockSize leaves beside the data.
constexpr int pictureOffsetBytes = blockSize - blockDataSize;
constexpr uint8_t pictureProgress = 2;
constexpr uint8_t pictureDone = 3;

/** The chunk header at byte 6 of a chunk message or acknowledgement. */
ChunkHeader chunkHeaderOf (const juce::MidiMessage& m)
{
    // No length is checked here, so callers first make sure that the message holds the whole
    // packed header.
    uint8_t header[ChunkHeader::size];
    bytesFrom7Bit (bytesOf (m) + b6, header, ChunkHeader::size);
    return ChunkHeader::read (header);
}

/** A chunk message's first six bytes: F0 43 58 70 58 01. */
void chunkFrame (uint8_t* message)
{
    const uint8_t frame[] = { start, maker, family, commandFrame, CMD_NEURAL_SLOT, SUB_SET };
    std::copy (std::begin (frame), std::end (frame), message);
}
} // namespace

//==============================================================================
void PelMidiTransmissionBase::setBlackBoxInfo (uint8_t bank, uint8_t slot, std::array<uint8_t, blackBoxInfoSize> info,
                                               bool alternate)
{
    if (! model.hasNeuralSlots)
        return;

    uint8_t message[maxChunkMessageLength] {};
    chunkFrame (message);

    ChunkHeader header;
    header.bank = bank;
    header.slot = slot;
    header.kind = alternate ? kindInfoWriteAlternate : kindInfoWrite;
    const TransferScope scope (uploadTransfer (lastNeuralUpload, "Neural model upload"));
    sendChunk (message, header, info.data(), blackBoxInfoSize, bindChecker (&PelMidiTransmissionBase::setBlackBoxInfo_Check));
}

// Returns 0 to accept the reply and -1 when it is not an acknowledgement for this command. The
// chunk header in it is not decoded, so no minimum length is asked for.
int PelMidiTransmissionBase::setBlackBoxInfo_Check (const juce::MidiMessage& reply, const SendData*)
{
    return model.hasNeuralSlots && isReply (reply, CMD_NEURAL_SLOT, SUB_ACK, 0) ? 0 : -1;
}

// Both pointers must refer to blackBoxHalfSize readable bytes; if either is null, nothing is sent
// and the counters stay as they were.
void PelMidiTransmissionBase::loadBlackBox (uint8_t bank, uint8_t slot, uint8_t modelKind, const uint8_t* first,
                                            const uint8_t* second)
{
    if (! model.hasNeuralSlots || first == nullptr || second == nullptr)
        return;

    // Set before the first chunk goes out, because loadBlackBox_Check compares the two counters as
    // acknowledgements come in. One call counts as one upload, however many chunks it takes.
    uploadsFinished = 0;
    uploadsExpected = 1;

    std::vector<uint8_t> data (static_cast<size_t> (modelDataSize));
    std::copy_n (first, blackBoxHalfSize, data.begin());
    std::copy_n (second, blackBoxHalfSize, data.begin() + blackBoxHalfSize);

    uint8_t message[maxChunkMessageLength] {};
    chunkFrame (message);

    ChunkHeader header;
    header.bank = bank;
    header.slot = slot;
    header.kind = kindModelData;
    header.subKind = modelKind;
    header.total = modelDataSize;

    const TransferScope scope (uploadTransfer (lastNeuralUpload, "Neural model upload"));
    // Only header.offset changes between chunks; buffer and total size are passed whole each time.
    // The last chunk may have less than maxChunkData left.
    for (uint32_t offset = 0; offset < static_cast<uint32_t> (modelDataSize); offset += maxChunkData)
    {
        header.offset = offset;
        sendChunk (message, header, data.data(), modelDataSize, bindChecker (&PelMidiTransmissionBase::loadBlackBox_Check));
    }
}

int PelMidiTransmissionBase::loadBlackBox_Check (const juce::MidiMessage& reply, const SendData* request)
{
    // The index of the header's last byte is turned into a required length, which must hold before
    // chunkHeaderOf reads the reply.
    if (! model.hasNeuralSlots || ! isReply (reply, CMD_NEURAL_SLOT, SUB_ACK, lengthFor (b6 + chunkHeaderWire - 1)))
        return -1;

    const auto echoed = chunkHeaderOf (reply);

    // A late acknowledgement of an earlier piece must not release the piece now waiting.
    if (request != nullptr && sizeOf (request->message) >= lengthFor (b6 + chunkHeaderWire - 1))
    {
        const auto sent = chunkHeaderOf (request->message);
        if (sent.kind == kindModelData && echoed.kind == kindModelData
            && (sent.offset != echoed.offset || sent.slot != echoed.slot))
            return -1;
    }

    // Only the final chunk reaches the total. If chunks held 100 bytes and the total were 250,
    // offsets 0 and 100 would fall short, while 200 + 100 passes. Comparing for equality posts the
    // notice once, when the last expected upload completes.
    if (echoed.kind == kindModelData && echoed.offset + maxChunkData >= echoed.total)
        if (++uploadsFinished == uploadsExpected.load())
            protocolbus::async ([] { protocolbus::post (NOTIFY_BLACKBOX_LOADED); });
    return 0;
}

void PelMidiTransmissionBase::deleteBlackBox (uint8_t bank, uint8_t slot)
{
    if (! model.hasNeuralSlots)
        return;

    // A delete has the same shape as an information request, so that message is built with the
    // delete kind and then turned into a write by replacing its sub-command.
    auto message = krmessages::neuralSlotInfoRequest (bank, slot, kindDelete);
    message[subCommandIndex] = SUB_SET;
    send (message, bindChecker (&PelMidiTransmissionBase::deleteBlackBox_Check));
    // Requested after the delete has been sent, so that the slot information read back can reflect
    // it.
    getAllBlackBoxInfo();
}

int PelMidiTransmissionBase::deleteBlackBox_Check (const juce::MidiMessage& reply, const SendData*)
{
    return model.hasNeuralSlots && isReply (reply, CMD_NEURAL_SLOT, SUB_ACK, 0) ? 0 : -1;
}

//==============================================================================
void PelMidiTransmissionBase::loadBootUpPicture (const uint8_t* picture, int size)
{
    if (picture == nullptr || size <= 0)
        return;

    // Cleared before sending, since loadBootUpPicture_Check adds to it for each acknowledged
    // block.
    pictureAcknowledged = 0;

    // The boot-picture page shows the upload's progress and, while it is open, its failure.
    const TransferScope scope (transferFor ("Boot picture upload", {}, true));
    int offset = 0;
    for (; offset < size; offset += pictureBytesPerMessage)
    {
        uint8_t block[blockSize] {};
        // The offset is stored lowest byte first: 0x0123 becomes 23 01, followed by zeros in a
        // wider field.
        for (int i = 0; i < pictureOffsetBytes; ++i)
            block[i] = static_cast<uint8_t> (static_cast<uint32_t> (offset) >> (8 * i));

        // A short last piece travels filled with zeros.
        std::copy_n (picture + offset, std::min (pictureBytesPerMessage, size - offset), block + pictureOffsetBytes);
        send (buildBlockMessage (CMD_BOOT_PICTURE, block), bindChecker (&PelMidiTransmissionBase::loadBootUpPicture_Check));
    }

    // After the loop, offset is the size rounded up to whole messages, the same unit in which
    // acknowledgements are counted. With 100 bytes per message, a 250-byte picture gives 300.
    pictureTotal = offset;
    protocolbus::postInt (NOTIFY_BOOT_PICTURE_UPLOAD_START, pictureTotal.load());
}

int PelMidiTransmissionBase::loadBootUpPicture_Check (const juce::MidiMessage& reply, const SendData*)
{
    if (! isReply (reply, CMD_BOOT_PICTURE, SUB_ACK, lengthFor (b6)))
        return -1;

    // A padded last block counts in full too, so the sum ends at pictureTotal and not at the
    // picture's real size.
    pictureAcknowledged += pictureBytesPerMessage;

    // The posts carry the count when they run, which may include later acknowledgements.
    const auto status = bytesOf (reply)[b6];
    // A reply with another status is still accepted and counted, but posts nothing.
    if (status == pictureProgress || status == pictureDone)
    {
        const int id = status == pictureProgress ? NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS : NOTIFY_BOOT_PICTURE_UPLOAD_DONE;
        later (protocolbus::handOverMs,
               [id] (PelMidiTransmissionBase& self) { protocolbus::postInt (id, self.pictureAcknowledged.load()); });
    }
    return 0;
}
