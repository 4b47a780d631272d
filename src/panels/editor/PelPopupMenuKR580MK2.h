#pragma once

#include "panels/editor/KrPopupMenu.h"

/** The effect-model list of the KR580MK2 signal-chain editor. */
class PelPopupMenuKR580MK2 : public KrPopupMenu
{
public:
    PelPopupMenuKR580MK2();

    /** The KR580MK2 table. */
    static const KrPopupModel& getModelTable();
};
