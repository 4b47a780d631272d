/*
 * Builds both model profiles from one template, so the page and crop editor reach a model's
 * protocol object, stored picture choice and editor class through plain function pointers. The
 * lambdas capture nothing, which lets them convert to those pointers, and they look the singletons
 * up at each call rather than when the profile is built.
 */
#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58.h"
#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58MK2.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"

namespace bootpicture
{
namespace
{
template <typename Protocol, typename State, typename Editor>
BootPictureProfile profileOf (const char* name)
{
    return { name, [] () -> PelMidiTransmissionBase& { return *Protocol::getInstance(); },
             [] { return State::getInstance()->getSystemCustomBootPicture(); },
             [] (uint8_t on) { State::getInstance()->setSystemCustomBootPicture (on); },
             [] () -> std::unique_ptr<BootPictureCropEditor> { return std::make_unique<Editor>(); } };
}
} // namespace

const BootPictureProfile& kr58Profile()
{
    // Built on the first call and kept until exit, because page and editor hold the profile by
    // reference.
    static const auto p = profileOf<PelMidiTransmissionKR58, UserDataKR58, PelCustomBootUpPictureEditorPanelKR58> (
        "PelCustomBootUpPicturePanelKR58");
    return p;
}

const BootPictureProfile& kr58Mk2Profile()
{
    static const auto p = profileOf<PelMidiTransmissionKR58MK2, UserDataKR58MK2, PelCustomBootUpPictureEditorPanelKR58MK2> (
        "PelCustomBootUpPicturePanelKR58MK2");
    return p;
}
} // namespace bootpicture
