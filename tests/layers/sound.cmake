# The same two floors without the upward include: the check accepts them.
set(LAYER_TARGETS "low;high")
set(LAYER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../..")
set(LAYER_low_LINKS "")
set(LAYER_low_FILES "${CMAKE_CURRENT_LIST_DIR}/low/low.h")
set(LAYER_high_LINKS "low")
set(LAYER_high_FILES "${CMAKE_CURRENT_LIST_DIR}/high/high.h")
