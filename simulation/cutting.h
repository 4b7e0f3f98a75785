// The cutting kernel's entry points as the rest of the program includes them: the kernel and its
// header live in simulation/kernel/ (cutting.h there opens with the call chain of a cut).
#pragma once
#include "simulation/kernel/cutting.h"
