#pragma once

/** Program-wide numbering of the integer bus notifications.

    The comment of each id says what `data` points to and, in brackets, `size` in bytes;
    ids without data are posted with a null pointer and size 0. `data` is valid only
    during the post. No other integer id is posted; 36 to 40 are not assigned.
*/
enum NotificationId : int
{
    NOTIFY_CONNECTION_STATE = 10,              // 1 byte (1): 1 connected and read out, 0 no device
    NOTIFY_DEVICE_IDENTIFIED = 11,             // juce::String with the matched port name
    NOTIFY_KNOB_MODE_CHANGED = 12,
    NOTIFY_PRESET_LIST_REFRESH = 13,
    NOTIFY_CURRENT_PRESET_CHANGED = 14,
    NOTIFY_PRESET_LIST_SCROLL = 15,            // always posted right after 14
    NOTIFY_PRESET_NAME_EDITED = 16,
    NOTIFY_CABINET_REFRESH = 17,
    NOTIFY_IR_IMPORTED = 18,                   // 2,048 float samples (8192)
    NOTIFY_COLLECTION_IR_IMPORTED = 19,        // 2,048 float samples (8192)
    NOTIFY_COLLECTION_IR_DELETED = 20,         // 1 byte (1): collection slot
    NOTIFY_USER_IR_DELETED = 21,
    NOTIFY_IR_PASTED = 22,                     // 2 bytes (2): source preset, target preset
    NOTIFY_LANGUAGE_CHANGED = 23,
    NOTIFY_PRESET_VALUES_CHANGED = 24,
    NOTIFY_TEMPO_CHANGED = 25,
    NOTIFY_PRESET_REFRESH = 26,
    NOTIFY_SCENE_CHANGED = 27,
    NOTIFY_PRESET_LIST_CHANGED = 28,
    NOTIFY_IR_UPLOADED = 29,
    NOTIFY_IR_NAME_CHANGED = 30,
    NOTIFY_MIDI_CC_RECEIVED = 31,              // 32-bit int (4): controller * 256 + value
    NOTIFY_PARAMETER_CC_CHANGED = 32,          // 32-bit int (4): controller * 256 + value
    NOTIFY_BOOT_PICTURE_UPLOAD_START = 33,     // 32-bit int (4): total byte count
    NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS = 34,  // 32-bit int (4): bytes acknowledged
    NOTIFY_BOOT_PICTURE_UPLOAD_DONE = 35,      // 32-bit int (4): bytes acknowledged
    NOTIFY_PEDAL_SETTINGS_CHANGED = 41,
    NOTIFY_PEDAL_TYPE = 42,                    // 1 byte (1): 0, 1 or 2
    NOTIFY_SYSTEM_SETTINGS_CHANGED = 43,
    NOTIFY_DRUM_LOOP_CHANGED = 44,
    NOTIFY_CPU_LOAD = 45,
    NOTIFY_CONNECT_ERROR = 46,
    NOTIFY_KEY_PRESSED = 47,                   // 32-bit int (4): framework key code
    NOTIFY_BLACKBOX_GENERATION = 48,
    NOTIFY_BLACKBOX_INFO = 49,
    NOTIFY_BLACKBOX_LOADED = 50
};

/** Packs a controller number and value the way notifications 31 and 32 carry them. */
constexpr int packControllerValue (int controller, int value) noexcept { return controller * 256 + value; }

/** Text notifications. */
namespace NotificationText
{
/** Posted by the MIDI engine on port changes; 2 bytes: {1 opened / 0 closed, 1 input / 0 output}. */
inline constexpr const char* midiDeviceChange = "MIDI Device Change";

/** Posted by the MIDI engine when a request got no accepted reply within the engine's
    give-up time and was dropped; no data. */
inline constexpr const char* waitDataTimeout = "PEL_MIDI_IO_WaitDataTimeout";

/** Posted on the message thread when a multi-request operation ended because the device
    stopped answering one of its requests (after its requests were dropped and the user was
    told, unless a page tells it); data: a bool, set to true by the page that shows the
    operation and tells the user itself. */
inline constexpr const char* transferFailed = "PEL_MIDI_IO_TransferFailed";

/** Size of the payload of "MIDI Device Change". */
inline constexpr int midiDeviceChangeSize = 2;
} // namespace NotificationText
