#include "models/ModelInfoRecord.h"

#include <cstring>
#include <vector>

namespace modelfiles
{
namespace
{
/** Byte 100 onward of kinds 0, 1 and 3: five "2" characters. */
constexpr int kVersionTagLength = 5;
constexpr char kVersionTagCharacter = '2';

/** Bytes of the UTF-8 character that starts with lead (1 for a byte that starts none). */
size_t utf8Length (unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}
} // namespace

std::string baseNameOf (const std::string& utf8Path)
{
    const auto slash = utf8Path.find_last_of ('/');
    std::string name = slash == std::string::npos ? utf8Path : utf8Path.substr (slash + 1);
    const auto dot = name.find_last_of ('.');
    if (dot != std::string::npos)
        name.erase (dot);
    return name;
}

void writeModelName (char (&field)[kModelNameBytes], const std::string& utf8BaseName)
{
    std::memset (field, 0, sizeof (field));

    // Split into characters, keeping at most the first 32.
    std::vector<std::pair<size_t, size_t>> characters; // (offset, length)
    for (size_t i = 0; i < utf8BaseName.size() && characters.size() < (size_t) kModelNameBytes;)
    {
        size_t length = utf8Length ((unsigned char) utf8BaseName[i]);
        if (i + length > utf8BaseName.size())
            length = utf8BaseName.size() - i;
        characters.emplace_back (i, length);
        i += length;
    }

    // The field takes as many bytes as the kept name has characters; only whole characters are
    // copied, so a multi-byte character at the cut is left out rather than split.
    const size_t budget = characters.size();
    size_t used = 0;
    for (const auto& [offset, length] : characters)
    {
        if (used + length > budget)
            break;
        std::memcpy (field + used, utf8BaseName.data() + offset, length);
        used += length;
    }
}

ModelInfoRecord makeModelInfo (const std::string& utf8Path, ModelInfoKind kind, float slotValue)
{
    ModelInfoRecord record;
    std::memset (&record, 0, sizeof (record));
    writeModelName (record.name, baseNameOf (utf8Path));
    record.kind = kind;
    if (kind != ModelKindDeepImage)
    {
        record.slotCount = 1;
        record.slotIds[0] = 0;
        record.slotValues[0] = slotValue;
        std::memset (record.versionTag, kVersionTagCharacter, kVersionTagLength);
    }
    return record;
}
} // namespace modelfiles
