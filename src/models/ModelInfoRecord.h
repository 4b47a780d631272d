#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The record and callback types through which the model-file loading module hands its results
// to the model import page and to outside programs. They are part of the exported C interface,
// so they live at global scope and keep a fixed, padding-free layout.

#if ! defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Model files and the device's info blocks are little-endian; this code assumes a little-endian host."
#endif

/** Bytes of a model name in a ModelInfoRecord. */
constexpr int kModelNameBytes = 32;
/** Most slots a ModelInfoRecord describes (a deep tone image's used slots). */
constexpr int kModelInfoSlots = 11;
/** Values of each array of a tone image. */
constexpr int kToneImageLength = 1024;

/** What a ModelInfoRecord describes (byte 32). */
enum ModelInfoKind : uint8_t
{
    ModelKindRenderedNam = 0, ///< a ".nam" model rendered into a tone image
    ModelKindToneImage = 1,   ///< a ".image" tone-image file
    ModelKindDeepImage = 2,   ///< a deep tone-image file
    ModelKindLiteWeights = 3  ///< the weights of a lite-family model, run by the device itself
};

/** The 112-byte description of one model slot, sent to the device as the first 112 bytes of the
    slot's info block (little-endian; the offsets are part of the wire format). */
struct ModelInfoRecord
{
    char name[kModelNameBytes];        ///< 0: UTF-8 name, zero-filled, not always terminated
    uint8_t kind;                      ///< 32: a ModelInfoKind
    uint8_t slotCount;                 ///< 33: 1, or 0..11 for a deep tone image
    uint8_t deepHeader[4];             ///< 34: deep image trailer bytes 0..3, else 0
    uint8_t reserved[3];               ///< 38: 0
    uint8_t slotIds[kModelInfoSlots];  ///< 41: low byte of each slot's id
    float slotValues[kModelInfoSlots]; ///< 52: gain or slot value per slot
    float deepLevel;                   ///< 96: deep image trailer bytes 4..7, else 0
    uint8_t versionTag[8];             ///< 100: "22222" and zeros, or deep trailer bytes 8..15
    uint8_t deepTail[4];               ///< 108: deep image trailer bytes 16..19, else 0
};

static_assert (sizeof (ModelInfoRecord) == 112, "ModelInfoRecord is a 112-byte wire record");
static_assert (offsetof (ModelInfoRecord, kind) == 32 && offsetof (ModelInfoRecord, deepHeader) == 34
                   && offsetof (ModelInfoRecord, slotIds) == 41 && offsetof (ModelInfoRecord, slotValues) == 52
                   && offsetof (ModelInfoRecord, deepLevel) == 96 && offsetof (ModelInfoRecord, versionTag) == 100
                   && offsetof (ModelInfoRecord, deepTail) == 108,
               "ModelInfoRecord offsets are fixed by the device");

/** Receives the record of a load; valid only during the call (copy the 112 bytes). */
typedef void (*ModelInfoCallback) (const ModelInfoRecord* info);

/** Receives a tone image: two arrays of 1,024 floats (last sample first) and a pointer to its
    gain; all valid only during the call. */
typedef void (*ToneImageEndCallback) (const float* first, const float* second, const float* gain);

/** Receives one slot of a deep tone image: two arrays of 1,024 floats (last sample first),
    valid only during the call. */
typedef void (*DeepImageEndCallback) (const float* first, const float* second);

namespace modelfiles
{
/** The file's name without folder and extension (the text before the last "."), from a UTF-8
    path. */
std::string baseNameOf (const std::string& utf8Path);

/** Writes the name field of a record from a UTF-8 base name: at most its first 32 characters,
    and no more bytes of their encoding than that many characters; a character whose encoding
    would be cut is left out, so the field always holds whole characters. Zero-fills the rest. */
void writeModelName (char (&field)[kModelNameBytes], const std::string& utf8BaseName);

/** A zeroed record with the name of the file at utf8Path, the kind, and for kinds 0, 1 and 3 one
    slot (id 0, the given value) and the "22222" tag at byte 100. */
ModelInfoRecord makeModelInfo (const std::string& utf8Path, ModelInfoKind kind, float slotValue);
} // namespace modelfiles
