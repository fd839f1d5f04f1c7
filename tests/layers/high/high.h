// A higher floor that uses the one below it.
#pragma once
#include "tests/layers/low/low.h"
