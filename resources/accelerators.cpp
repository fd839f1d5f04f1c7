// The accelerator tables of the two main windows (1 faultview, 3 trailview);
// both are identical and use plain keys without shift state.
#include <iterator>

#include "resources/resources.h"

namespace {

constexpr AcceleratorTemplate kKeys[] = {
    {KEY_F1, 16},   // extended help
    {KEY_ESC, 21},  // no action
    {KEY_F3, 20},   // exit
    {KEY_F5, 10},   // refresh
};
constexpr AcceleratorTable kErrorAccelerators = {1, kKeys, std::size(kKeys)};
constexpr AcceleratorTable kAuditAccelerators = {3, kKeys, std::size(kKeys)};

}  // namespace

const AcceleratorTable* FindAcceleratorTable(uint16_t id) {
    switch (id) {
        case 1:
            return &kErrorAccelerators;
        case 3:
            return &kAuditAccelerators;
        default:
            return nullptr;
    }
}
