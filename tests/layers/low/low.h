// A lower floor.
#pragma once
