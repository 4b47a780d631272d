#pragma once

#include "panels/editor/KrPopupMenu.h"

/** The effect-model list of the KR212 signal-chain editor. */
class PelPopupMenuKR212 : public KrPopupMenu
{
public:
    PelPopupMenuKR212();

    /** The KR212 table. */
    static const KrPopupModel& getModelTable();
};
