// Keyed data files (settings, TVB-550 presets) and the built-in display configurations' reader.

#include "FuzzSupport.h"

#include "app/core/DisplayConfig.h"
#include "transport/DataFile.h"

#include <vector>

// Loads the input twice from one scratch file, once per key, into a shared 4096-byte buffer, then
// parses the same bytes as display-configuration text. Nothing checks the results, so a run only
// has to end without a crash. Both cabinet reads fill one map, the second over the first's
// entries.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzz::scratchFile (data, size, ".bin");
    std::vector<uint8_t> buffer (4096);
    for (const char* key : { "Dudxfknal Ilqtzb", "MZ922 Qzuwda Hylw" })
        DataFile::load (key, buffer.data(), (int) buffer.size(), file);

    const auto* text = reinterpret_cast<const char*> (data);
    DisplayConfigMap<DisplayConfigEntry> effects;
    DisplayConfigReader::readDisplayConfig (text, size, effects);
    DisplayConfigMap<MicDisplayConfigEntry> mics;
    DisplayConfigReader::readMicDisplayConfig (text, size, mics);
    DisplayConfigMap<AmpCabinetConfigEntry> amps;
    DisplayConfigReader::readAmpCabinetDisplayConfig (text, size, amps, 1);
    DisplayConfigReader::readAmpCabinetDisplayConfig (text, size, amps, 2);
    return 0;
}
