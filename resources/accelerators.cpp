// The accelerator tables of the two main windows (1 faultview, 3 trailview);
// both are identical and use plain keys without shift state.
#include <iterator>

#include "resources/ids.h"
#include "resources/resources.h"

namespace {

constexpr AcceleratorTemplate kKeys[] = {
    {KEY_F1, CommandId::ExtendedHelp},
    {KEY_ESC, CommandId::NoAction},
    {KEY_F3, CommandId::Exit},
    {KEY_F5, CommandId::Refresh},
};
constexpr AcceleratorTable kErrorAccelerators = {ResourceId::Faultview, kKeys, std::size(kKeys)};
constexpr AcceleratorTable kAuditAccelerators = {ResourceId::Trailview, kKeys, std::size(kKeys)};

}  // namespace

const AcceleratorTable* FindAcceleratorTable(uint16_t id) {
    switch (id) {
        case ResourceId::Faultview:
            return &kErrorAccelerators;
        case ResourceId::Trailview:
            return &kAuditAccelerators;
        default:
            return nullptr;
    }
}
