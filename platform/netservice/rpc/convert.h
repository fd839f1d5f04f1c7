// Between the station service's messages and the station backend's types;
// the one place both sides of the wire take them from.
#pragma once

#include "platform/netservice/backend.h"
#include "platform/netservice/rpc/station.pb.h"

namespace netservice::rpc {

inline corvid::station::LogKind ToWire(LogId log) {
    return log == LogId::audit ? corvid::station::LOG_AUDIT : corvid::station::LOG_ERROR;
}
inline LogId FromWire(corvid::station::LogKind log) {
    return log == corvid::station::LOG_ERROR ? LogId::error : LogId::audit;
}
inline corvid::station::ServiceState ToWire(ServiceState state) {
    return static_cast<corvid::station::ServiceState>(static_cast<int>(state));
}
inline ServiceState FromWire(corvid::station::ServiceState state) {
    int value = static_cast<int>(state);
    return value >= 0 && value <= 3 ? static_cast<ServiceState>(value) : ServiceState::absent;
}
inline void ToWire(const LogPosition& position, corvid::station::LogPosition& wire) {
    wire.set_from_start(position.fromStart);
    wire.set_offset(position.offset);
    wire.set_generation(position.generation);
}
inline LogPosition FromWire(const corvid::station::LogPosition& wire) {
    return LogPosition{wire.from_start(), wire.offset(), wire.generation()};
}
// A result on the wire is a 16-bit code; anything larger is not one.
inline uint16_t ResultFromWire(uint32_t result) { return result <= 0xFFFF ? static_cast<uint16_t>(result) : 64; }

}  // namespace netservice::rpc
