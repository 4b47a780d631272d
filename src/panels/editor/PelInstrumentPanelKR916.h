#pragma once

#include "panels/editor/KrChainEditor.h"

/** The signal-chain editor of a connected KR916: the family's editor with the KR916 table.
    The main window creates it once the device is identified and places it at (246, 0). */
class PelInstrumentPanelKR916 : public KrChainEditor
{
public:
    PelInstrumentPanelKR916();
    ~PelInstrumentPanelKR916() override;

    /** The KR916 table. */
    static const KrEditorModel& getModelTable();

protected:
    /** The KR916 has no serial/parallel paths. */
    void showSerialAndParallelPanel (int) override {}
};
