#pragma once

#include "panels/editor/KrChainEditor.h"

/** The signal-chain editor of a connected KR58MK2: the family's editor with the KR58MK2 table.
    The main window creates it once the device is identified and places it at (246, 0). */
class PelInstrumentPanelKR58MK2 : public KrChainEditor
{
public:
    PelInstrumentPanelKR58MK2();
    ~PelInstrumentPanelKR58MK2() override;

    /** The KR58MK2 table. */
    static const KrEditorModel& getModelTable();

protected:
    void showSerialAndParallelPanel (int path) override;
};
