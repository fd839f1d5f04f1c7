# Two floors for the layer check: `high` links `low`, and `low` includes a
# header of `high`. The check must refuse this table.
set(LAYER_TARGETS "low;high")
set(LAYER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../..")
set(LAYER_low_LINKS "")
set(LAYER_low_FILES "${CMAKE_CURRENT_LIST_DIR}/low/low.h;${CMAKE_CURRENT_LIST_DIR}/low/upward.h")
set(LAYER_high_LINKS "low")
set(LAYER_high_FILES "${CMAKE_CURRENT_LIST_DIR}/high/high.h")
