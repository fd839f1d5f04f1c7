// The application's network management calls, passed to the platform's
// network service.
#include "services/netapi.h"

#include "platform/netservice/domainwriter.h"
#include "platform/netservice/netservice.h"

// The caller learns only whether the domain is there, since no result code comes back with a
// failure.
bool EnsureDefaultDomain() { return EnsureDemoDomain(); }

NetResult NetWorkstationGetInfo(const char* target, uint16_t level, size_t bufferSize,
                                WorkstationInfo& info) {
    // The platform fills a record of its own, which is then moved into the caller's. That happens
    // whatever the result, so a failed call also replaces what `info` held; test the result before
    // using the fields.
    netservice::WorkstationData data;
    NetResult result = netservice::WorkstationGetInfo(target, level, bufferSize, data);
    info.productRoot = std::move(data.productRoot);
    info.computerName = std::move(data.computerName);
    info.userName = std::move(data.userName);
    info.maxErrorLogKB = data.maxErrorLogKB;
    return result;
}

NetResult NetWorkstationSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value) {
    return netservice::WorkstationSetInfo(target, level, setting, value);
}

NetResult NetServerGetInfo(const char* target, uint16_t level, size_t bufferSize, ServerInfo& info) {
    // As with the workstation record, name, comment and log limit are replaced even when the
    // result is an error.
    netservice::ServerData data;
    NetResult result = netservice::ServerGetInfo(target, level, bufferSize, data);
    info.name = std::move(data.name);
    info.comment = std::move(data.comment);
    info.maxAuditLogKB = data.maxAuditLogKB;
    return result;
}

NetResult NetServerSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value) {
    return netservice::ServerSetInfo(target, level, setting, value);
}

// Converts the platform's list into the application's entries. The conversion does not depend on
// the result, so a partial list that comes with MoreData still reaches the caller, while both
// counts are passed through by reference.
NetResult NetServerEnum(uint16_t level, size_t bufferSize, uint32_t typeMask,
                        std::vector<ServerListEntry>& entries, uint16_t& returned, uint16_t& available) {
    std::vector<netservice::ServerListItem> items;
    NetResult result = netservice::ServerEnum(level, bufferSize, typeMask, items, returned, available);
    // Earlier contents go first, so a reused vector does not mix two enumerations, even after an
    // error.
    entries.clear();
    entries.reserve(items.size());
    for (auto& item : items) {
        // Must be taken before the comment is moved out. The braces below are evaluated left to
        // right, so a test placed there would look at a string already moved from.
        bool hasComment = !item.comment.empty();
        entries.push_back(ServerListEntry{std::move(item.name), std::move(item.comment), hasComment});
    }
    return result;
}

// No section contents are handed out; the result code is the whole answer.
NetResult NetConfigSectionQuery(const char* section, size_t bufferSize) {
    return netservice::ConfigSectionQuery(section, bufferSize);
}

NetResult NetServiceControl(const char* service, uint16_t request, uint16_t argument, size_t bufferSize,
                            uint16_t& state) {
    return netservice::ServiceControl(service, request, argument, bufferSize, state);
}

NetResult NetUserGetInfo(const char* target, const char* userName, uint16_t level, size_t bufferSize,
                         uint16_t& privilege) {
    return netservice::UserGetInfo(target, userName, level, bufferSize, privilege);
}

// The service works on the caller's own four words, so the same handle has to go into every read
// of a pass. A new pass starts from a copy of kLogReadStart.
NetResult NetAuditRead(const char* target, LogReadHandle& handle, uint32_t offset, uint32_t flags,
                       void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    return netservice::LogRead(netservice::LogId::audit, target, handle.words, offset, flags, buffer, size,
                               bytesRead, bytesAvailable);
}

// Differs from the audit read only in the log id; the handle rules are the same.
NetResult NetErrorLogRead(const char* target, LogReadHandle& handle, uint32_t offset, uint32_t flags,
                          void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    return netservice::LogRead(netservice::LogId::error, target, handle.words, offset, flags, buffer, size,
                               bytesRead, bytesAvailable);
}

NetResult NetAuditClear(const char* target, const char* backupFile) {
    return netservice::LogClear(netservice::LogId::audit, target, backupFile);
}

NetResult NetErrorLogClear(const char* target, const char* backupFile) {
    return netservice::LogClear(netservice::LogId::error, target, backupFile);
}
