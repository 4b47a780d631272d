#pragma once

#include "panels/PlaceholderPanel.h"

/** The cabinet pages the editors of KR916, KR580MK2 and KR212 open from the cabinet picture,
    until the cabinet panels of those models exist: a plate named after the panel, shown
    over the whole window like the panel will be. Each model's editor table names its three
    pages with these aliases; the real panel classes replace them there. Message thread. */
template <const char* name>
class KrPendingCabinetPage : public PlaceholderPanel
{
public:
    KrPendingCabinetPage() : PlaceholderPanel (name, fullWidth, fullHeight)
    {
        // A click anywhere closes the plate, as the real pages close themselves.
        setInterceptsMouseClicks (true, false);
    }

    void mouseUp (const juce::MouseEvent&) override { setVisible (false); }
};

namespace krcabinet
{
inline constexpr char kr916Cabinet[] = "PelCabinetParameterPanelKR916";
inline constexpr char kr916Custom[] = "PelCustomCabinetParameterPanelKR916";
inline constexpr char kr916Collection[] = "PelCustomCabinetCollectionPanelKR916";
inline constexpr char kr580mk2Cabinet[] = "PelCabinetParameterPanelKR580MK2";
inline constexpr char kr580mk2Custom[] = "PelCustomCabinetParameterPanelKR580MK2";
inline constexpr char kr580mk2Collection[] = "PelCustomCabinetCollectionPanelKR580MK2";
inline constexpr char kr212Cabinet[] = "PelCabinetParameterPanelKR212";
inline constexpr char kr212Custom[] = "PelCustomCabinetParameterPanelKR212";
inline constexpr char kr212Collection[] = "PelCustomCabinetCollectionPanelKR212";
} // namespace krcabinet
