// The string table of both programs. Texts are kept in UTF-8 here; callers
// receive them in the active code page, converted once per code page.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/base.h"
#include "resources/resources.h"

namespace {

// Keeps the texts of both programs as UTF-8 entries and serves them by id in the active code page.
// Both LoadString forms go through FindText, which gets the table for that code page; a table is
// built when its code page is first needed and then kept. Threads share the current table through
// an atomic pointer, and a mutex covers the search for another table and its building. An entry's
// id must lie between kFirstId and kLastId, because it becomes an array index.
struct StringEntry {
    uint16_t id;
    const char* text;  // UTF-8
};

// Ids 200-250 both programs, 281-292 faultview, 351-367 trailview, 400-420 audit
// event names. Trailing blanks and fixed-width header lines are part of the texts.
// clang-format off
constexpr StringEntry kStrings[] = {
    {200, "Hilfe für Protokolldienstprogramm"},
    {201, "NWS.MSG"},
    {202, "KRN001.MSG"},
    {203, "--Hier--"},
    {204, "(Lokale Datenstation %s)"},
    {205, "Soll das Protokoll wirklich gelöscht werden?"},
    {206, "Protokoll löschen"},
    {207, "Keine weiteren Einträge vorhanden."},
    {208, "Protokollende"},
    {210, "Leeres Protokoll"},
    {211, "Neuer Thread konnte nicht gestartet werden."},
    {212, "Fehler beim Starten des Thread"},
    {213, "Für Datenanzeige zunächst Protokolleintrag auswählen."},
    {214, "Falsche Startparameter"},
    {215, "Falscher Server-Name"},
    {216, "%s ist kein gültiger Server-Name."},
    {219, "Kein Speicherplatz verfügbar"},
    {220, "Nicht genügend Speicher für angeforderte Operation."},
    {221, "Server nicht verfügbar"},
    {222, "Keine fernen Server verfügbar."},
    {223, "Berechtigung erforderlich"},
    {224, "Im Benutzereintrag ist keine Berechtigung zur Anzeige des Protokolls auf dem ausgewählten Server vorhanden."},
    {225, "Grenzwertüberschreitung bei Paramter MAXSHARES"},
    {226, "Am Server ist bereits die maximale Anzahl von Administratoren angemeldet."},
    {227, "Angegebener Server nicht im Netzwerk gefunden."},
    {228, "Angegebener Server ist nicht in aktueller Domäne definiert oder aktiviert."},
    {230, "Unbekannter Fehler ausgegeben"},
    {231, "Unerwarteter Fehler %d.  "},
    {232, "Benutzer-ID nicht gefunden"},
    {233, "Benutzereintrag nicht auf ferner Datenstation gefunden."},
    {234, "\\ADMIN$"},
    {235, "Systemfehler"},
    {236, ""},
    {237, "Hilfe nicht verfügbar"},
    {238, "Hilfefunktion kann nicht gestartet werden. Online-Hilfe ist nicht verfügbar."},
    {239, "Protokoll wird gelesen."},
    {240, "Protokoll wird sortiert."},
    {241, "Eintrag %d wird verarbeitet."},
    {242, "Dateinamen muß angegeben werden."},
    {243, "Dateiname erforderlich"},
    {244, "Druckeranschluß muß angegeben werden."},
    {245, "Name des Druckeranschlusses erforderlich"},
    {247, "Größe nicht im gültigen Bereich"},
    {248, "Zugriff auf beim Start angegebenen Server nicht möglich.  "},
    {249, "Server nicht verfügbar"},
    {250, "Ausgabe in Datei"},
    // Names of the record view's tables for screen readers (faultview, trailview).
    {252, "Fehlerprotokoll"},
    {253, "Fehlerprotokoll, weitere Spalten"},
    {254, "Prüfprotokoll"},
    {255, "Prüfprotokoll, weitere Spalten"},
    {281, "Corvid Fehlerprotokolldienstprogramm für %s"},
    {282, "Corvid Fehlerprotokolldienstprogramm"},
    {283, "Falsche Startparameter für Corvid Fehlerprotokolldienstprogramm. Parameter wurden ignoriert."},
    {284, "Programm"},
    {285, "Datum"},
    {286, "Zeit"},
    {287, "Nachricht"},
    {288, "Programm            Nachricht           Datum/Zeit"},
    {289, "_________________________________________________"},
    {290, "Angegebene Protokollgröße nicht in gültigem Bereich (mindestens 2 KB; maximal 32767 KB)."},
    {291, "Der Nachrichtentext für Fehler %d konnte nicht gefunden werden."},
    {292, "Nachricht nicht gefunden"},
    {351, "Corvid Prüfprotokolldienstprogramm für %s"},
    {352, "Corvid Prüfprotokolldienstprogramm"},
    {353, "Falsche Startparameter für Corvid Prüfprotokolldienstprogramm. Parameter wurden ignoriert."},
    {354, "Benutzer-ID"},
    {355, "Ereignis"},
    {356, "Datum"},
    {357, "Zeit"},
    {358, "Benutzer-ID          Datenstation    Typ                        Dat./Uhr."},
    {359, "__________________________________________________________________________"},
    {360, "Unbekannter Ereignistyp %s."},
    {361, "***"},
    {362, ":  Unbekannte Dauer."},
    {363, ":  Dauer:  "},
    {364, "Lokaler Requester muß zur Anzeige eines Prüfprotokolls aktiv sein. Ggf. den Requester starten. 'Ja' auswählen. Zum Beenden 'Nein' auswählen."},
    {365, "Requester nicht aktiv"},
    {366, "Angegebene Protokollgröße nicht im gültigen Bereich (Mindestprotokollgröße: 1 KB; maximale Protokollgröße: 65535 KB)."},
    {367, "Datenstation"},
    {400, "Serverstatus geändert"},
    {401, "Sitzungsanmeldung"},
    {402, "Sitzungsabmeldung"},
    {403, "Kennwortfehler"},
    {404, "Verbindung starten"},
    {405, "Verbindung stoppen"},
    {406, "Verbindungsanforderung zurückweisen"},
    {407, "Zugriff erfolgreich"},
    {408, "Zugriff nicht erfolgreich"},
    {409, "Datei, Einheit, Pipe schließen"},
    {410, "Unbekanntes Ereignis"},
    {411, "Status für Dienste geändert"},
    {412, "Zugriffssteuerung geändert"},
    {413, "Benutzer-/Gruppeneintrag geändert"},
    {414, "Anmeldung am Netzwerk"},
    {415, "Abmeldung vom Netzwerk"},
    {416, "Anmeldung verweigert"},
    {417, "Eintragsgrenzwert überschritten"},
    {418, "Zugriff erfolgreich"},
    {419, "Fehler beim Ändern der Zugriffssteuerung"},
    {420, "Unbekanntes Ereignis"},
};
// clang-format on

constexpr uint16_t kFirstId = 200;
// Must be raised when an entry with a higher id is added; the table builder does not check the
// range and would write past the arrays.
constexpr uint16_t kLastId = 420;
// One slot for each id in the range, gaps included: 420 - 200 + 1 = 221.
constexpr size_t kSlots = kLastId - kFirstId + 1;

// The whole table converted to one code page.
struct ConvertedTable {
    uint16_t codePage = 0;
    std::array<std::string, kSlots> texts;
    // Marks the slots that have an entry. Id 209 has none, so slot 9 stays false and the id counts
    // as missing.
    std::array<bool, kSlots> present{};
};

// The table used last. It does not own the table; builtTables does.
std::atomic<const ConvertedTable*> currentTable{nullptr};
// Guards builtTables. The quick path in TableForActiveCodePage does without it, since it reads
// only currentTable.
std::mutex buildMutex;
// Every table built stays alive until the process ends: a caller on another
// thread may still hold a reference when the active code page changes.
std::vector<std::unique_ptr<ConvertedTable>> builtTables;

// Returns the current table if it fits the active code page; otherwise it takes the lock, looks
// among the tables already built and converts all texts only if none fits. The reference stays
// valid after a later change of code page.
const ConvertedTable& TableForActiveCodePage() {
    const uint16_t codePage = ActiveCodePage();
    const ConvertedTable* table = currentTable.load(std::memory_order_acquire);
    if (table != nullptr && table->codePage == codePage) return *table;

    std::lock_guard<std::mutex> lock(buildMutex);
    // Another thread may have built this table while this one waited for the lock, or the program
    // may have returned to an earlier code page. Without this search the same table would be built
    // twice.
    for (const auto& built : builtTables) {
        if (built->codePage == codePage) {
            currentTable.store(built.get(), std::memory_order_release);
            return *built;
        }
    }
    auto fresh = std::make_unique<ConvertedTable>();
    fresh->codePage = codePage;
    for (const StringEntry& entry : kStrings) {
        // Entry 281, for example, goes to slot 81.
        const size_t slot = entry.id - kFirstId;
        fresh->texts[slot] = Utf8ToCodePage(entry.text);
        fresh->present[slot] = true;
    }
    // The plain pointer must be taken before the move, which leaves fresh empty.
    const ConvertedTable* result = fresh.get();
    // The table gets its owner before it is published. Growth of the vector moves only the owning
    // pointers, not the tables, so references already given out stay valid.
    builtTables.push_back(std::move(fresh));
    // The release store pairs with the acquire load above: a thread that sees this pointer also
    // sees the finished texts. For the same reason a table must not be changed after this point.
    currentTable.store(result, std::memory_order_release);
    return *result;
}

const std::string* FindText(uint16_t id) {
    // Checked before the subtraction below, where an id under 200 would turn into a huge index.
    if (id < kFirstId || id > kLastId) return nullptr;
    const ConvertedTable& table = TableForActiveCodePage();
    const size_t slot = id - kFirstId;
    return table.present[slot] ? &table.texts[slot] : nullptr;
}

}  // namespace

// Copies as many whole characters as fit and returns the number of bytes copied, not the full
// length of the text. With size 4 and single-byte characters, "Datum" gives "Dat" and 3.
size_t LoadString(uint16_t id, char* buffer, size_t size) {
    // A size of 0 must stop here, because size - 1 in the loop would wrap to the largest value.
    if (buffer == nullptr || size == 0) return 0;
    // Leaves an empty string in the buffer when the id is not found.
    buffer[0] = '\0';
    const std::string* text = FindText(id);
    if (text == nullptr) return 0;
    // Copy whole characters only: a double-byte character is never split.
    size_t length = 0;
    while (length < text->size()) {
        size_t charLength = CharLength(text->c_str() + length);
        // The loop must advance by at least one byte, or it would never end.
        if (charLength == 0) charLength = 1;
        // One byte is kept for the terminating zero. With size 10 and 8 bytes used, a double-byte
        // character is left out, as 8 + 2 is more than 9.
        if (length + charLength > size - 1) break;
        length += charLength;
    }
    // std::string::copy writes no terminating zero, so the next line adds it.
    text->copy(buffer, length);
    buffer[length] = '\0';
    return length;
}

// Returns a copy of its own that no later change of code page affects. A missing id gives an empty
// string.
std::string LoadString(uint16_t id) {
    const std::string* text = FindText(id);
    return text != nullptr ? *text : std::string();
}
