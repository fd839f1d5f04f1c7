// Small record views of both kinds, built in a detached record store, with
// the listings they give (German conventions: day.month.year, 24-hour clock).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/kinds.h"
#include "audit/record.h"
#include "errorlog/record.h"
#include "shell/state.h"

namespace outputtest {

struct ErrorFixture {
    const char* program;
    uint16_t code;
    uint32_t timeStamp;
    std::string message;  // empty = none
    std::vector<uint8_t> data;
};

struct AuditFixture {
    const char* userId;
    const char* workstation;
    uint16_t eventType;  // names the event
    uint32_t timeStamp;
    std::string description;  // empty = none
};

// Installs a detached store with the given records in this order and sets the log kind.
class DetachedView {
public:
    DetachedView() : store_(std::make_unique<RecordStore>()) { detachedStore = store_.get(); }
    ~DetachedView() { detachedStore = nullptr; }

    void Fill(const std::vector<ErrorFixture>& fixtures) {
        kindRoutines = &kFaultviewKind;
        const auto count = static_cast<uint32_t>(fixtures.size());
        RecordHeader* first = store_->Allocate(sizeof(ErrorRecord), count);
        ErrorRecord* next = AsErrorRecord(first);
        for (const ErrorFixture& fixture : fixtures) {
            ErrorRecord& record = *next++;
            record.programName = store_->CopyText(fixture.program);
            record.errorCode = fixture.code;
            record.timeStamp = fixture.timeStamp;
            record.messageText = fixture.message.empty() ? nullptr : store_->CopyText(fixture.message);
            record.dataLength = static_cast<uint16_t>(fixture.data.size());
            if (fixture.data.size() > 4) {
                auto* copy = static_cast<uint8_t*>(store_->AllocText(fixture.data.size()));
                std::memcpy(copy, fixture.data.data(), fixture.data.size());
                record.rawData.copy = copy;
            } else if (!fixture.data.empty()) {
                std::memcpy(record.rawData.bytes, fixture.data.data(), fixture.data.size());
            }
        }
        store_->Insert(first, count);
    }

    void Fill(const std::vector<AuditFixture>& fixtures) {
        kindRoutines = &kTrailviewKind;
        const auto count = static_cast<uint32_t>(fixtures.size());
        RecordHeader* first = store_->Allocate(sizeof(AuditRecord), count);
        AuditRecord* next = AsAuditRecord(first);
        for (const AuditFixture& fixture : fixtures) {
            AuditRecord& record = *next++;
            record.userId = store_->CopyText(std::string_view(fixture.userId).substr(0, kUserIdCapacity));
            record.workstation =
                store_->CopyText(std::string_view(fixture.workstation).substr(0, kWorkstationCapacity));
            record.eventType = fixture.eventType;
            record.descriptionBase =
                fixture.description.empty() ? nullptr : store_->CopyText(fixture.description);
            record.timeStamp = fixture.timeStamp;
        }
        store_->Insert(first, count);
    }

private:
    std::unique_ptr<RecordStore> store_;
};

// 24.12.95 18:05:09, 07.03.03 09:15:00 and 31.12.99 23:59:59 in universal time.
constexpr uint32_t kChristmas95 = 819828309;
constexpr uint32_t kMarch03 = 1047028500;
constexpr uint32_t kEndOf99 = 946684799;

inline std::vector<ErrorFixture> ErrorRecords() {
    std::vector<uint8_t> sixteen;
    for (uint8_t byte = 0x30; byte <= 0x3F; ++byte) sixteen.push_back(byte);
    return {
        // A message of 79 characters: with CR LF it is wrapped before its last word.
        {"SERVER", 2103, kChristmas95, std::string(70, 'm') + " lastword", sixteen},
        // No message text; three bytes of data.
        {"NETWKSTA", 3, kMarch03, "", {0x05, 0x00, 0x41}},
        // A word longer than 80 characters is cut after 80.
        {"LONGPROGRAMNAME", 65535, kEndOf99, "Anfang " + std::string(85, 'x') + " Ende", {}},
    };
}

inline std::string ErrorListing() {
    return "Programm            Nachricht           Datum/Zeit\r\n"
           "_________________________________________________\r\n"
           // entry 1
           "SERVER              2103                24.12.95 18:05:09                     \r\n" +
           std::string(70, 'm') + "\r\n  lastword\r\n" +
           "  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F        0123456789:;<=>?\n\r\n"
           // entry 2
           "NETWKSTA            3                   07.03.03 09:15:00                     \r\n"
           " \r\n"
           "  05 00 41 \r\n"
           // entry 3
           "LONGPROGRAMNAME     65535               31.12.99 23:59:59                     \r\n"
           "Anfang\r\n  " +
           std::string(80, 'x') + "\r\n  xxxxx Ende\r\n";
}

inline std::vector<AuditFixture> AuditRecords() {
    return {
        // The date and time text from column 64 makes an 81-character line.
        {"ADMINISTRATOR", "WKS01", 1, kChristmas95, ""},  // "Sitzungsanmeldung"
        // Fields at full width; the event name ("Verbindungsanforderung zurückweisen")
        // runs into the date, which overwrites it.
        {"ABCDEFGHIJKLMNOPQRST", "WORKSTATION16CHR", 6, kMarch03, std::string(60, 'd') + " " + std::string(18, 'e')},
        // A time before 1980; a description with one word of 90 characters.
        {"***", "***", 3, 0, std::string(90, 'w')},  // "Kennwortfehler"
    };
}

inline std::string AuditListing() {
    return "Benutzer-ID          Datenstation    Typ                        Dat./Uhr.\r\n"
           "__________________________________________________________________________\r\n"
           "ADMINISTRATOR       WKS01            Sitzungsanmeldung          24.12.95 18:05:09\r\n"
           " \r\n"
           "ABCDEFGHIJKLMNOPQRSTWORKSTATION16CHR Verbindungsanforderung zur\x81" "07.03.03 09:15:00\r\n" +
           std::string(60, 'd') + "\r\n  " + std::string(18, 'e') + "\r\n" +
           "***                 ***              Kennwortfehler             01.01.80 00:00:00\r\n" +
           std::string(80, 'w') + "\r\n  wwwwwwwwww\r\n";
}

}  // namespace outputtest
