#pragma once

#include "panels/drumloop/DrumLoopModel.h"

/** The drum loop page table of each model that has the page (the TVB-550 has none). */
namespace drumloop
{
const Model& kr58Model();
const Model& kr58Mk2Model();
const Model& kr212Model();
const Model& kr580Mk2Model();
const Model& kr916Model();
} // namespace drumloop
