// A header of the lower floor that reaches up into the floor above it.
#pragma once
#include "tests/layers/high/high.h"
