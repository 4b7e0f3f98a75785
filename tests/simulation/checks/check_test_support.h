// Helpers of the check tests: the machine parts, their check settings and the machine position back to
// none, and STL files written into a test's scratch folder and named as a machine definition names them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/display_settings.h"
#include "simulation/checks/check_flags.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/stl/stl_test_support.h"

inline void ResetPartsAndChecks()
{
    FreeMachineModels();
    ResetMachineModels(1);
    ResetDisplaySettings();
    ResetMachineDefinition();
    g_CheckFlags = CheckFlags{};
    g_MachinePosition = AxisPosition{};
    for (int i = 0; i < 4; ++i) g_RotaryCosSin[i] = i % 2 == 0 ? 1.0 : 0.0;
}

inline std::string WriteStlFacets(const ScopedTempFolder& folder, const std::string& name,
                                  const std::vector<TestFacet>& facets)
{
    const std::string path = folder.File(name);
    EXPECT_TRUE(WriteTestFile(path, MakeTestStlText(facets)));
    return path;
}

inline std::string WriteStlBox(const ScopedTempFolder& folder, const std::string& name, const double lo[3],
                               const double hi[3])
{
    std::vector<TestFacet> facets;
    AddTestBox(&facets, lo, hi);
    return WriteStlFacets(folder, name, facets);
}

// A model file name into a slot of the machine definition (g_PartModelFiles, g_ViceModelFiles, ...).
inline void NameModelFile(char* slot, const std::string& path) { std::snprintf(slot, kPathSize, "%s", path.c_str()); }
