#pragma once

#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/settings/SerialParallelPanel.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"

/** The KR58MK2 chooser between serial and parallel routing of a link of the chain. */
class PelSerialAndParallelPanelKR58MK2 : public SerialParallelPanel
{
public:
    PelSerialAndParallelPanelKR58MK2() : SerialParallelPanel (*PelMidiTransmissionKR58MK2::getInstance())
    {
        setName ("PelSerialAndParallelPanelKR58MK2");
    }

    /** The link (1 the first, 0 the second) whose routing is chosen and the editor that owns the chain. */
    void setParallelPath (int path, PelInstrumentPanelKR58MK2* owner) { setPath (path, owner); }

    /** The editor given with setParallelPath (null once it is gone). */
    PelInstrumentPanelKR58MK2* getEditor() const noexcept { return dynamic_cast<PelInstrumentPanelKR58MK2*> (getChainEditor()); }
};
