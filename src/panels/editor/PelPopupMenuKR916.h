#pragma once

#include "panels/editor/KrPopupMenu.h"

/** The effect-model list of the KR916 signal-chain editor. */
class PelPopupMenuKR916 : public KrPopupMenu
{
public:
    PelPopupMenuKR916();

    /** The KR916 table. */
    static const KrPopupModel& getModelTable();
};
