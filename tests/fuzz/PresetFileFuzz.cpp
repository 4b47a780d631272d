// Preset files of both families: single and all-preset readers of every model.

#include "FuzzSupport.h"

#include "protocol/DeviceModel.h"
#include "protocol/PresetFile.h"
#include "protocol/tvb550/PelPresetFile.h"

// Spends the first byte on choosing a device family and model and writes the rest to a scratch
// file, which both the single and the all-preset reader then open. Neither result is looked at.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto file = fuzz::scratchFile (data + 1, size - 1, ".preset");
    const DeviceModel* models[] = { &kr58Model(), &kr58mk2Model(), &kr212Model(), &kr916Model(), &kr580mk2Model() };
    // 0 to 4 index the table above and 5 is the TVB-550 family: a first byte of 11 gives 5.
    const int pick = data[0] % 6;

    if (pick == 5)
    {
        pelpreset::readSingleFile (file);
        pelpreset::readAllPresetFile (file);
        return 0;
    }
    presetfiles::readPresetFile (*models[pick], file);
    presetfiles::readAllPresetFile (*models[pick], file);
    return 0;
}
