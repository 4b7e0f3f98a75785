// What the head and holder checks ask of a loaded part model and of the check settings: whether a box
// lies strictly inside a basic model's free box, whether any facet's box meets a box, and whether any
// pair setting of a part group is on.
#pragma once
#include "machine_setup/machine/machine_models.h"

// Inside on every side, touching not allowed.
int IsStrictlyInsideFreeBox(const double boxMin[3], const double boxMax[3], const ModelFreeBox& free);
// 1 when the box of some facet of mesh meets the box low .. high (touching counts).
int HasFacetMeetingBox(const MachinePartMesh* mesh, const double low[3], const double high[3]);

// Whether one of the group's pair settings is above 0: the tool body (TOOL), the holder (ARBOR), and
// the heads HEAD, HEAD1, HEAD2.
int IsToolGroupOn();
int IsArborGroupOn();
int IsHeadGroupOn();
int IsHead1GroupOn();
int IsHead2GroupOn();
