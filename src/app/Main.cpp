#include "app/MaroApplication.h"

#include "demo/KrFamilyProfile.h"
#include "demo/SimDevice.h"
#include "demo/Tvb550Profile.h"

namespace
{
/** The program with its test tools: "--simulated-device KR58" (or KR58MK2, KR212, TVB550,
    KR580MK2, KR916) plays that device behind the MIDI engine. */
class MarovistaApplication final : public MaroApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        sim::registerForCommandLine ([] (const juce::String& model) -> std::shared_ptr<sim::SimDeviceProfile> {
            if (model == "TVB550" || model == "TVB-550")
                return sim::makeTvb550Profile();

            return sim::makeKrProfile (model);
        },
        { "KR58", "KR58MK2", "KR212", "TVB550", "KR580MK2", "KR916" });

        MaroApplication::initialise (commandLine);
    }
};
} // namespace

START_JUCE_APPLICATION (MarovistaApplication)
