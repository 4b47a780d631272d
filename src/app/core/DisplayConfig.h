#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

#include "app/core/SharedTypes.h"

/** Display configurations: the built-in JSON descriptions from which the signal-chain
    editors lay out every effect model's parameter editor, and the microphone and
    amplifier/cabinet pictures.

    Parsing is pure data (RapidJSON, no GUI). The UI passes the embedded bytes in; every
    record is read once at start-up on the message thread and is read-only afterwards, so
    lookups may then come from the message thread without locking.
*/

/** One control of a parameter editor. The defaults are those of a freshly made element;
    a key missing from the text reads as zero or empty instead. */
struct DisplayElement
{
    int type = 1;             ///< element kind: 1 picture, 2 knob, 3 fader, 4 image button, ...
    int x = 0;                ///< left edge in the editor, pixels
    int y = 0;                ///< top edge, pixels
    int width = 0;
    int height = 0;
    float startAngle = 0.0f;  ///< knob sweep start, degrees
    float endAngle = 360.0f;  ///< knob sweep end, degrees
    juce::String image1;      ///< main picture (knob filmstrip, "on" state, frame name pattern)
    juce::String image2;      ///< second picture ("off" or pressed state)
    juce::String image3;      ///< third picture (third state of a list button)
    juce::String languageKey; ///< caption key in the language files
    double parameter1 = 0.0;  ///< lowest value; font height for labels; frame count for animations
    double parameter2 = 0.0;  ///< highest value
    double parameter3 = 0.0;  ///< default value, -1 for "the current value"
    juce::int8 midiCC = 0;    ///< parameter index in the module; 50 and up the module switch; -1 none
};

/** The display configuration of one effect model. */
struct DisplayConfigEntry
{
    juce::String name;  ///< effect-model name, the key of the table
    juce::String image; ///< resource name of the editor background
    juce::String icon;  ///< resource name of the chain block icon
    int pointType = 1;  ///< 1: (x, y) is the background's centre; otherwise its top centre
    float x = 0.0f;     ///< proportion of the editor's width
    float y = 0.0f;     ///< proportion of the editor's height
    juce::OwnedArray<DisplayElement> elements; ///< the editor's controls, in file order
};

/** An integer position as a configuration writes it (the core has no juce::Point). */
struct DisplayPoint
{
    int x = 0;
    int y = 0;
};

/** The picture of one microphone. */
struct MicDisplayConfigEntry
{
    juce::String image;               ///< resource name of the microphone picture
    juce::Array<DisplayPoint> points; ///< stand positions as written (not used by the editors)
};

/** Where the pictures of one amplifier or cabinet go. */
struct AmpCabinetConfigEntry
{
    juce::String image;      ///< amplifier (combo) or cabinet picture
    float scale = 1.0f;      ///< drawing scale of image
    float x = 0.5f;          ///< bottom centre of image, proportions of the editor
    float y = 0.5f;
    juce::String imageHead;  ///< separate head picture, or empty
    float xHead = 0.0f;      ///< head offset from the cabinet picture, pixels
    float yHead = 0.0f;      ///< 0: the cabinet takes no head on top
    float xHeadBack = 0.5f;  ///< bottom centre of a head standing behind the cabinet
    float yHeadBack = 0.5f;
    int showMic = 1;         ///< non-zero: the microphone is shown with this cabinet
    int sameAmp = 0;         ///< amplifier type already drawn in this cabinet's picture, or 0
    float smallHead = 0.0f;  ///< non-zero: a head on this cabinet is drawn at this fraction
};

/** A table of records keyed by name. It owns its records; a name stored twice keeps the
    later record. Read-only once loaded. */
template <typename Record>
class DisplayConfigMap
{
public:
    DisplayConfigMap() = default;
    ~DisplayConfigMap() { clear(); }

    DisplayConfigMap (const DisplayConfigMap&) = delete;
    DisplayConfigMap& operator= (const DisplayConfigMap&) = delete;

    /** Stores record under name, deleting any record that was there. */
    void set (const juce::String& name, std::unique_ptr<Record> record)
    {
        delete map[name];
        map.set (name, record.release());
    }

    /** The record of name, or null. */
    const Record* get (const juce::String& name) const { return map[name]; }

    /** Number of records. */
    int size() const noexcept { return map.size(); }

    /** Deletes every record. */
    void clear()
    {
        for (typename Map::Iterator i (map); i.next();)
            delete i.getValue();
        map.clear();
    }

    /** Calls fn (name, record) for every record, in no particular order. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (typename Map::Iterator i (map); i.next();)
            fn (i.getKey(), *i.getValue());
    }

private:
    static constexpr int initialSlots = 101;
    using Map = juce::HashMap<juce::String, Record*>;
    Map map { initialSlots };
};

/** The readers. Each parses UTF-8 JSON text (one object whose members are the names) and
    stores a record per member in the table. Keys missing from a member read as zero or
    empty text; values of the wrong JSON type are treated as missing. Text that does not
    parse, or whose root is not an object, leaves the table untouched and gives a failed
    result naming the fault; members whose value is not an object are skipped and reported
    the same way, while the others are still stored. Message thread (or any single thread).
*/
namespace DisplayConfigReader
{
/** Effect-model display configurations. */
juce::Result readDisplayConfig (const char* text, size_t size, DisplayConfigMap<DisplayConfigEntry>& table);

/** Microphone pictures. */
juce::Result readMicDisplayConfig (const char* text, size_t size, DisplayConfigMap<MicDisplayConfigEntry>& table);

/** Amplifier and cabinet pictures. For the TVB-550 (device type 2), whose texts lack them,
    "showMic", "sameAmp" and "smallHead" are not read and keep 1, 0 and 0. */
juce::Result readAmpCabinetDisplayConfig (const char* text, size_t size,
                                          DisplayConfigMap<AmpCabinetConfigEntry>& table, int deviceType);
} // namespace DisplayConfigReader

/** The three kinds of configuration each model has. */
enum class DisplayConfigKind
{
    display,
    microphone,
    ampCabinet
};

/** The eighteen built-in tables, three per model, filled once at start-up (CommonCode owns
    one and forwards its lookups here). Lookups go by device type; an unknown device type
    or an unknown name gives null. Load on the message thread before any panel exists;
    afterwards read-only.
*/
class DisplayConfigTables
{
public:
    /** The way built-in resources are found, in the shape of BinaryData::getNamedResource:
        the bytes of a resource and their count, or null. */
    using ResourceLookup = std::function<const char* (const char* resourceName, int& sizeInBytes)>;

    /** One model's resource names, in loading order. */
    struct ResourceRow
    {
        DeviceType deviceType;
        const char* display;
        const char* microphone;
        const char* ampCabinet;
    };

    static constexpr int modelCount = 6;

    /** The eighteen resources, in the order they are loaded. */
    static const std::array<ResourceRow, modelCount>& resourceRows() noexcept;

    DisplayConfigTables() = default;

    /** Reads all eighteen resources through lookup. A resource that is missing or does not
        parse leaves its table empty; the others are still loaded. The result names every
        fault. */
    juce::Result loadAll (ResourceLookup lookup);

    /** Reads one text into the table of the given model and kind. */
    juce::Result load (int deviceType, DisplayConfigKind kind, const char* text, size_t size);

    /** Display configuration of an effect model of a model, or null. */
    const DisplayConfigEntry* getDisplayConfig (int deviceType, const juce::String& name) const;

    /** Microphone configuration, or null. */
    const MicDisplayConfigEntry* getMicDisplayConfig (int deviceType, const juce::String& name) const;

    /** Amplifier/cabinet configuration, or null. */
    const AmpCabinetConfigEntry* getAmpCabinetConfig (int deviceType, const juce::String& name) const;

    /** The whole display table of a model, or null for an unknown device type. */
    const DisplayConfigMap<DisplayConfigEntry>* getDisplayTable (int deviceType) const;

    /** The whole microphone table of a model, or null. */
    const DisplayConfigMap<MicDisplayConfigEntry>* getMicTable (int deviceType) const;

    /** The whole amplifier/cabinet table of a model, or null. */
    const DisplayConfigMap<AmpCabinetConfigEntry>* getAmpCabinetTable (int deviceType) const;

    /** Deletes every record of every table. */
    void clear();

private:
    struct ModelTables
    {
        DisplayConfigMap<DisplayConfigEntry> display;
        DisplayConfigMap<MicDisplayConfigEntry> microphone;
        DisplayConfigMap<AmpCabinetConfigEntry> ampCabinet;
    };

    static int indexOf (int deviceType) noexcept;
    const ModelTables* tablesOf (int deviceType) const noexcept;

    std::array<ModelTables, modelCount> models;

    JUCE_DECLARE_NON_COPYABLE (DisplayConfigTables)
};
