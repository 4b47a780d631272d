/*
 * Turns JSON texts into tables of records, one set of three tables per device model, and answers
 * lookups in them. A load finds the model's slot, picks the reader for the requested kind, and
 * that reader hands the shared member walk a function that fills one record. Values are copied out
 * of the parsed document, which is gone when the reader returns. The small read functions turn
 * missing or mistyped keys into zero or empty text, so a faulty field doesn't stop a load. Faults
 * travel back as failed results, and a bulk load gathers them and carries on.
 */
#include "app/core/DisplayConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <limits>

namespace
{
using Value = rapidjson::Value;

// The object argument must really be a JSON object, which callers check first. The returned
// pointer refers into the document and must not outlive it.
const Value* member (const Value& object, const char* key)
{
    auto it = object.FindMember (key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// A key that is missing, or holds another JSON type, reads as zero or empty.
juce::String readString (const Value& object, const char* key)
{
    if (auto* v = member (object, key); v != nullptr && v->IsString())
        return juce::String::fromUTF8 (v->GetString(), (int) v->GetStringLength());
    return {};
}

// Whole numbers keep their low 32 bits, as a 32-bit read would; a fraction is truncated.
int readInt (const Value& object, const char* key)
{
    auto* v = member (object, key);
    if (v == nullptr || ! v->IsNumber())
        return 0;
    if (v->IsInt())
        return v->GetInt();
    // Going through unsigned types makes the narrowing drop the high bits: 4294967297 (2^32 + 1)
    // reads as 1.
    if (v->IsInt64())
        return (int) (juce::uint32) (juce::uint64) v->GetInt64();
    if (v->IsUint64())
        return (int) (juce::uint32) v->GetUint64();

    // Converting a double outside the int range is undefined behaviour, so such values read as 0.
    // The finite test is needed because a NaN would pass both comparisons. In range, 2.9 gives 2
    // and -2.9 gives -2.
    const double d = v->GetDouble();
    if (! std::isfinite (d) || d < (double) std::numeric_limits<int>::min()
        || d > (double) std::numeric_limits<int>::max())
        return 0;
    return (int) d;
}

// Accepts whole numbers too, so a value written as 1 reads as 1.0.
double readDouble (const Value& object, const char* key)
{
    auto* v = member (object, key);
    return v != nullptr && v->IsNumber() ? v->GetDouble() : 0.0;
}

float readFloat (const Value& object, const char* key) { return (float) readDouble (object, key); }

// Parses the text; on failure says why, with the offset of the fault.
juce::Result parse (const char* text, size_t size, rapidjson::Document& doc)
{
    if (text == nullptr)
        return juce::Result::fail ("no configuration text");

    // A byte-order mark is not JSON; skip it rather than refuse the text.
    if (size >= 3 && (unsigned char) text[0] == 0xef && (unsigned char) text[1] == 0xbb
        && (unsigned char) text[2] == 0xbf)
    {
        text += 3;
        size -= 3;
    }

    // The size is passed along, so the text needs no terminating zero.
    doc.Parse<rapidjson::kParseIterativeFlag> (text, size); // no recursion a text can steer
    if (doc.HasParseError())
        return juce::Result::fail (juce::String ("JSON error at byte ") + juce::String ((juce::int64) doc.GetErrorOffset())
                                   + ": " + rapidjson::GetParseError_En (doc.GetParseError()));
    if (! doc.IsObject())
        return juce::Result::fail ("the configuration is not a JSON object");
    return juce::Result::ok();
}

// Walks the root's members in file order, handing each object to read; members that are
// not objects are skipped and listed in the result.
template <typename Record, typename ReadFn>
juce::Result readMembers (const char* text, size_t size, DisplayConfigMap<Record>& table, ReadFn&& read)
{
    rapidjson::Document doc;
    // Returning before the first store is what leaves the table untouched when the text doesn't
    // parse.
    if (auto r = parse (text, size, doc); r.failed())
        return r;

    juce::StringArray skipped;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const auto name = juce::String::fromUTF8 (m->name.GetString(), (int) m->name.GetStringLength());
        if (! m->value.IsObject())
        {
            skipped.add (name);
            continue;
        }

        // Each member gets a fresh record, so fields that read doesn't assign keep the defaults of
        // their struct. If a name occurs twice in the text, the later record replaces the earlier
        // one.
        auto record = std::make_unique<Record>();
        read (name, m->value, *record);
        table.set (name, std::move (record));
    }

    // A failure here still means that the object members were stored. Callers must not take a
    // failed result as a sign of an empty table.
    if (! skipped.isEmpty())
        return juce::Result::fail ("entries that are not objects were skipped: " + skipped.joinIntoString (", "));
    return juce::Result::ok();
}

// Every field is assigned, so the struct's defaults don't survive: without "elementType" the type
// is 0, not 1, and without "elementEndAngle" the end angle is 0, not 360. The midiCC value wraps
// to a signed byte, so both 255 and -1 are stored as -1, and 200 becomes -56.
std::unique_ptr<DisplayElement> readElement (const Value& e)
{
    auto element = std::make_unique<DisplayElement>();
    element->type = readInt (e, "elementType");
    element->x = readInt (e, "elementX");
    element->y = readInt (e, "elementY");
    element->width = readInt (e, "elementWidth");
    element->height = readInt (e, "elementHeight");
    element->startAngle = readFloat (e, "elementStartAngle");
    element->endAngle = readFloat (e, "elementEndAngle");
    element->image1 = readString (e, "elementImage1");
    element->image2 = readString (e, "elementImage2");
    element->image3 = readString (e, "elementImage3");
    element->languageKey = readString (e, "languageKey");
    element->parameter1 = readDouble (e, "parameter1");
    element->parameter2 = readDouble (e, "parameter2");
    element->parameter3 = readDouble (e, "parameter3");
    // The parameter index is a signed byte: only the low eight bits count.
    element->midiCC = (juce::int8) (juce::uint8) (readInt (e, "midiCC") & 0xff);
    return element;
}
} // namespace

// A missing "array", or one of another type, gives an entry without controls. Array items that are
// not objects are dropped without being reported, unlike such members of the root. Each element
// passes from its unique_ptr to the entry's OwnedArray, which deletes it together with the entry.
juce::Result DisplayConfigReader::readDisplayConfig (const char* text, size_t size,
                                                     DisplayConfigMap<DisplayConfigEntry>& table)
{
    return readMembers (text, size, table, [] (const juce::String& name, const Value& v, DisplayConfigEntry& entry) {
        if (auto* array = member (v, "array"); array != nullptr && array->IsArray())
            for (auto& e : array->GetArray())
                if (e.IsObject())
                    entry.elements.add (readElement (e).release());

        entry.name = name;
        entry.image = readString (v, "image");
        entry.icon = readString (v, "icon");
        entry.pointType = readInt (v, "pointType");
        entry.x = readFloat (v, "x");
        entry.y = readFloat (v, "y");
    });
}

// The name serves only as the table key, since the record has no field for it. Points keep their
// file order, and items that are not objects are left out silently.
juce::Result DisplayConfigReader::readMicDisplayConfig (const char* text, size_t size,
                                                        DisplayConfigMap<MicDisplayConfigEntry>& table)
{
    return readMembers (text, size, table, [] (const juce::String&, const Value& v, MicDisplayConfigEntry& entry) {
        entry.image = readString (v, "image");
        if (auto* points = member (v, "points"); points != nullptr && points->IsArray())
            for (auto& p : points->GetArray())
                if (p.IsObject())
                    entry.points.add (DisplayPoint { readInt (p, "x"), readInt (p, "y") });
    });
}

juce::Result DisplayConfigReader::readAmpCabinetDisplayConfig (const char* text, size_t size,
                                                               DisplayConfigMap<AmpCabinetConfigEntry>& table,
                                                               int deviceType)
{
    // Decides whether three keys are read at all. Reading a missing "showMic" would give 0 and
    // overwrite the default of 1, hiding the microphone for every TVB-550 cabinet.
    const bool hasMicKeys = deviceType != DEVICE_TYPE_TVB550;
    return readMembers (text, size, table,
                        [hasMicKeys] (const juce::String&, const Value& v, AmpCabinetConfigEntry& entry) {
                            entry.image = readString (v, "image");
                            entry.scale = readFloat (v, "scale");
                            entry.x = readFloat (v, "x");
                            entry.y = readFloat (v, "y");
                            entry.imageHead = readString (v, "imageHead");
                            entry.xHead = readFloat (v, "xHead");
                            entry.yHead = readFloat (v, "yHead");
                            entry.xHeadBack = readFloat (v, "xHeadBack");
                            entry.yHeadBack = readFloat (v, "yHeadBack");
                            if (hasMicKeys)
                            {
                                entry.showMic = readInt (v, "showMic");
                                entry.sameAmp = readInt (v, "sameAmp");
                                entry.smallHead = readFloat (v, "smallHead");
                            }
                        });
}

//==============================================================================
const std::array<DisplayConfigTables::ResourceRow, DisplayConfigTables::modelCount>&
DisplayConfigTables::resourceRows() noexcept
{
    // "KR580" is the TVB-550's own name in its files.
    static const std::array<ResourceRow, modelCount> rows { {
        { DEVICE_TYPE_TVB550, "KR580_DisplayConfig_json", "KR580_MicDisplayConfig_json",
          "KR580_AmpCabinetDisplayConfig_json" },
        { DEVICE_TYPE_KR58, "KR58_DisplayConfig_json", "KR58_MicDisplayConfig_json",
          "KR58_AmpCabinetDisplayConfig_json" },
        { DEVICE_TYPE_KR58MK2, "KR58MK2_DisplayConfig_json", "KR58MK2_MicDisplayConfig_json",
          "KR58MK2_AmpCabinetConfig_json" },
        { DEVICE_TYPE_KR916, "KR916_DisplayConfig_json", "KR916_MicDisplayConfig_json",
          "KR916_AmpCabinetDisplayConfig_json" },
        { DEVICE_TYPE_KR212, "KR212_DisplayConfig_json", "KR212_MicDisplayConfig_json",
          "KR212_AmpCabinetDisplayConfig_json" },
        { DEVICE_TYPE_KR580MK2, "KR580MK2_DisplayConfig_json", "KR580MK2_MicDisplayConfig_json",
          "KR580MK2_AmpCabinetConfig_json" },
    } };
    // A row's index here is also the index of that model's tables in models. A new model needs
    // both a row and a higher modelCount: a count above the number of rows would leave zero-filled
    // rows with null resource names.
    return rows;
}

// Every access by device type goes through this search, so rows can be reordered without breaking
// lookups; only the loading order changes. Returns -1 for a type that has no row.
int DisplayConfigTables::indexOf (int deviceType) noexcept
{
    const auto& rows = resourceRows();
    for (int i = 0; i < modelCount; ++i)
        if (rows[(size_t) i].deviceType == deviceType)
            return i;
    return -1;
}

// The pointer leads into this object's own array, so it stays valid as long as the object does,
// even across clear and reloading.
const DisplayConfigTables::ModelTables* DisplayConfigTables::tablesOf (int deviceType) const noexcept
{
    const int i = indexOf (deviceType);
    return i < 0 ? nullptr : &models[(size_t) i];
}

// Clearing first means a repeated load doesn't mix old and new records, and a null lookup leaves
// all tables empty. It also deletes every record handed out earlier, so no pointer from a previous
// lookup may be used afterwards.
juce::Result DisplayConfigTables::loadAll (ResourceLookup lookup)
{
    clear();
    if (lookup == nullptr)
        return juce::Result::fail ("no resource lookup");

    juce::StringArray faults;
    auto loadOne = [&] (int deviceType, DisplayConfigKind kind, const char* resourceName) {
        int size = 0;
        const char* data = lookup (resourceName, size);
        // The size test also guards the cast to size_t below, where a negative count would turn
        // into a huge length.
        if (data == nullptr || size <= 0)
        {
            faults.add (juce::String (resourceName) + ": missing");
            return;
        }
        // A text with some skipped members is listed as a fault as well, although its other
        // records are now in the table.
        if (auto r = load (deviceType, kind, data, (size_t) size); r.failed())
            faults.add (juce::String (resourceName) + ": " + r.getErrorMessage());
    };

    for (const auto& row : resourceRows())
    {
        loadOne (row.deviceType, DisplayConfigKind::display, row.display);
        loadOne (row.deviceType, DisplayConfigKind::microphone, row.microphone);
        loadOne (row.deviceType, DisplayConfigKind::ampCabinet, row.ampCabinet);
    }

    return faults.isEmpty() ? juce::Result::ok() : juce::Result::fail (faults.joinIntoString ("\n"));
}

// Adds to the table without clearing it: records under other names stay, while one under the same
// name is deleted and replaced. An unknown device type fails before any table is touched.
juce::Result DisplayConfigTables::load (int deviceType, DisplayConfigKind kind, const char* text, size_t size)
{
    const int i = indexOf (deviceType);
    if (i < 0)
        return juce::Result::fail ("unknown device type " + juce::String (deviceType));

    auto& t = models[(size_t) i];
    switch (kind)
    {
        case DisplayConfigKind::display:
            return DisplayConfigReader::readDisplayConfig (text, size, t.display);
        case DisplayConfigKind::microphone:
            return DisplayConfigReader::readMicDisplayConfig (text, size, t.microphone);
        case DisplayConfigKind::ampCabinet:
            // The device type goes along because this reader alone treats one model differently.
            return DisplayConfigReader::readAmpCabinetDisplayConfig (text, size, t.ampCabinet, deviceType);
    }
    // Reached only for a value outside the three enumerators, since every case returns.
    return juce::Result::fail ("unknown configuration kind");
}

// Null can mean an unknown device type or an unknown name; the result doesn't tell which. The
// record still belongs to the table, and the pointer holds until the tables are cleared or a load
// stores the same name again.
const DisplayConfigEntry* DisplayConfigTables::getDisplayConfig (int deviceType, const juce::String& name) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : t->display.get (name);
}

const MicDisplayConfigEntry* DisplayConfigTables::getMicDisplayConfig (int deviceType, const juce::String& name) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : t->microphone.get (name);
}

const AmpCabinetConfigEntry* DisplayConfigTables::getAmpCabinetConfig (int deviceType, const juce::String& name) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : t->ampCabinet.get (name);
}

// For a known device type this is never null, even before loading; the table is then simply empty.
// Code that has to tell an unknown model from an unknown name can ask here first.
const DisplayConfigMap<DisplayConfigEntry>* DisplayConfigTables::getDisplayTable (int deviceType) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : &t->display;
}

const DisplayConfigMap<MicDisplayConfigEntry>* DisplayConfigTables::getMicTable (int deviceType) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : &t->microphone;
}

const DisplayConfigMap<AmpCabinetConfigEntry>* DisplayConfigTables::getAmpCabinetTable (int deviceType) const
{
    auto* t = tablesOf (deviceType);
    return t == nullptr ? nullptr : &t->ampCabinet;
}

// Deletes the records but keeps the tables, so table pointers remain usable while record pointers
// dangle.
void DisplayConfigTables::clear()
{
    for (auto& t : models)
    {
        t.display.clear();
        t.microphone.clear();
        t.ampCabinet.clear();
    }
}
