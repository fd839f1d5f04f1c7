// The string table, as the programs receive it in code page 437.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "resources/resources.h"
#include "scratchdir.h"

namespace {

// Compares the texts LoadString returns with a fixed list of ids and exact bytes. The first test
// walks kExpected through both forms of LoadString, the one returning a string and the one filling
// a buffer; the others probe ids in the gaps of the table, the bounds of the buffer copy and the
// columns of the listing headers. In kExpected a literal is split where the next letter would be
// read as a further hex digit, as in "Pr\x81" "fprotokoll". The suite set-up redirects the home
// and configuration variables to the scratch directory before the first string is loaded, so a
// developer's own settings stay out of the comparison.
struct ExpectedString {
    uint16_t id;
    const char* bytes;  // code page 437
};

// Every id of the table with its exact bytes (trailing blanks included).
// clang-format off
const ExpectedString kExpected[] = {
    {200, "Hilfe f\x81r Protokolldienstprogramm"},
    {201, "NWS.MSG"},
    {202, "KRN001.MSG"},
    {203, "--Hier--"},
    {204, "(Lokale Datenstation %s)"},
    {205, "Soll das Protokoll wirklich gel\x94scht werden?"},
    {206, "Protokoll l\x94schen"},
    {207, "Keine weiteren Eintr\x84ge vorhanden."},
    {208, "Protokollende"},
    {210, "Leeres Protokoll"},
    {211, "Neuer Thread konnte nicht gestartet werden."},
    {212, "Fehler beim Starten des Thread"},
    {213, "F\x81r Datenanzeige zun\x84" "chst Protokolleintrag ausw\x84hlen."},
    {214, "Falsche Startparameter"},
    {215, "Falscher Server-Name"},
    {216, "%s ist kein g\x81ltiger Server-Name."},
    {219, "Kein Speicherplatz verf\x81gbar"},
    {220, "Nicht gen\x81gend Speicher f\x81r angeforderte Operation."},
    {221, "Server nicht verf\x81gbar"},
    {222, "Keine fernen Server verf\x81gbar."},
    {223, "Berechtigung erforderlich"},
    {224, "Im Benutzereintrag ist keine Berechtigung zur Anzeige des Protokolls auf dem ausgew\x84hlten Server vorhanden."},
    {225, "Grenzwert\x81" "berschreitung bei Paramter MAXSHARES"},
    {226, "Am Server ist bereits die maximale Anzahl von Administratoren angemeldet."},
    {227, "Angegebener Server nicht im Netzwerk gefunden."},
    {228, "Angegebener Server ist nicht in aktueller Dom\x84ne definiert oder aktiviert."},
    {230, "Unbekannter Fehler ausgegeben"},
    {231, "Unerwarteter Fehler %d.  "},
    {232, "Benutzer-ID nicht gefunden"},
    {233, "Benutzereintrag nicht auf ferner Datenstation gefunden."},
    {234, "\\ADMIN$"},
    {235, "Systemfehler"},
    {236, ""},
    {237, "Hilfe nicht verf\x81gbar"},
    {238, "Hilfefunktion kann nicht gestartet werden. Online-Hilfe ist nicht verf\x81gbar."},
    {239, "Protokoll wird gelesen."},
    {240, "Protokoll wird sortiert."},
    {241, "Eintrag %d wird verarbeitet."},
    {242, "Dateinamen mu\xE1 angegeben werden."},
    {243, "Dateiname erforderlich"},
    {244, "Druckeranschlu\xE1 mu\xE1 angegeben werden."},
    {245, "Name des Druckeranschlusses erforderlich"},
    {247, "Gr\x94\xE1" "e nicht im g\x81ltigen Bereich"},
    {248, "Zugriff auf beim Start angegebenen Server nicht m\x94glich.  "},
    {249, "Server nicht verf\x81gbar"},
    {250, "Ausgabe in Datei"},
    {252, "Fehlerprotokoll"},
    {253, "Fehlerprotokoll, weitere Spalten"},
    {254, "Pr\x81" "fprotokoll"},
    {255, "Pr\x81" "fprotokoll, weitere Spalten"},
    {281, "Corvid Fehlerprotokolldienstprogramm f\x81r %s"},
    {282, "Corvid Fehlerprotokolldienstprogramm"},
    {283, "Falsche Startparameter f\x81r Corvid Fehlerprotokolldienstprogramm. Parameter wurden ignoriert."},
    {284, "Programm"},
    {285, "Datum"},
    {286, "Zeit"},
    {287, "Nachricht"},
    {288, "Programm            Nachricht           Datum/Zeit"},
    {289, "_________________________________________________"},
    {290, "Angegebene Protokollgr\x94\xE1" "e nicht in g\x81ltigem Bereich (mindestens 2 KB; maximal 32767 KB)."},
    {291, "Der Nachrichtentext f\x81r Fehler %d konnte nicht gefunden werden."},
    {292, "Nachricht nicht gefunden"},
    {351, "Corvid Pr\x81" "fprotokolldienstprogramm f\x81r %s"},
    {352, "Corvid Pr\x81" "fprotokolldienstprogramm"},
    {353, "Falsche Startparameter f\x81r Corvid Pr\x81" "fprotokolldienstprogramm. Parameter wurden ignoriert."},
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
    {364, "Lokaler Requester mu\xE1 zur Anzeige eines Pr\x81" "fprotokolls aktiv sein. Ggf. den Requester starten. 'Ja' ausw\x84hlen. Zum Beenden 'Nein' ausw\x84hlen."},
    {365, "Requester nicht aktiv"},
    {366, "Angegebene Protokollgr\x94\xE1" "e nicht im g\x81ltigen Bereich (Mindestprotokollgr\x94\xE1" "e: 1 KB; maximale Protokollgr\x94\xE1" "e: 65535 KB)."},
    {367, "Datenstation"},
    {400, "Serverstatus ge\x84ndert"},
    {401, "Sitzungsanmeldung"},
    {402, "Sitzungsabmeldung"},
    {403, "Kennwortfehler"},
    {404, "Verbindung starten"},
    {405, "Verbindung stoppen"},
    {406, "Verbindungsanforderung zur\x81" "ckweisen"},
    {407, "Zugriff erfolgreich"},
    {408, "Zugriff nicht erfolgreich"},
    {409, "Datei, Einheit, Pipe schlie\xE1" "en"},
    {410, "Unbekanntes Ereignis"},
    {411, "Status f\x81r Dienste ge\x84ndert"},
    {412, "Zugriffssteuerung ge\x84ndert"},
    {413, "Benutzer-/Gruppeneintrag ge\x84ndert"},
    {414, "Anmeldung am Netzwerk"},
    {415, "Abmeldung vom Netzwerk"},
    {416, "Anmeldung verweigert"},
    {417, "Eintragsgrenzwert \x81" "berschritten"},
    {418, "Zugriff erfolgreich"},
    {419, "Fehler beim \x8Endern der Zugriffssteuerung"},
    {420, "Unbekanntes Ereignis"},
};
// clang-format on

class StringTable : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the variables are in place when LoadString
    // is first called here. They are not restored afterwards, which fits a scratch directory that
    // lasts as long as the process.
    static void SetUpTestSuite() {
        // Code page 437 is the default; keep any configuration lookup inside a temporary home.
        static std::string home =
            (testing_support::ProcessScratchDirectory() / "strings").string();
        // Creates missing parents too and accepts a directory that already exists. The config and
        // data directories and requester.conf below are only named, not created.
        std::filesystem::create_directories(home);
        // The last argument 1 replaces a value inherited from the calling shell; with 0 the
        // developer's real home would stay in effect.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("CORVID_REQUESTER_CONF", (home + "/requester.conf").c_str(), 1);
    }
};

// Id 236 is in the list with an empty text, so both forms give the same result for it as for an id
// outside the table.
TEST_F(StringTable, EveryIdHasItsCodePage437Text) {
    for (const ExpectedString& expected : kExpected) {
        // Comparing std::string objects checks the length as well, so a missing trailing blank, as
        // in 231 or 363, makes this fail.
        EXPECT_EQ(LoadString(expected.id), std::string(expected.bytes)) << "string " << expected.id;
        // Larger than the longest text of the list, so no entry is cut and the returned length can
        // be compared with strlen directly.
        char buffer[512];
        const size_t length = LoadString(expected.id, buffer, sizeof buffer);
        EXPECT_EQ(length, std::strlen(expected.bytes)) << "string " << expected.id;
        EXPECT_STREQ(buffer, expected.bytes) << "string " << expected.id;
    }
}

TEST_F(StringTable, IdsOutsideTheTableGiveTheEmptyText) {
    // The ids sit directly beside used ones: 199 before the first, 209, 217, 218, 229, 246 and 251
    // in small gaps, 280 and 293 around the block 281 to 292, 350 and 368 around 351 to 367, 399
    // and 421 around 400 to 420. 0 and 65535 are the ends of uint16_t. Giving one of these ids a
    // text means taking it out of this list.
    for (uint16_t id : {0, 1, 199, 209, 217, 218, 229, 246, 251, 280, 293, 350, 368, 399, 421, 65535}) {
        // Filled with x, so a terminator at index 0 can only come from the call.
        char buffer[8] = "xxxxxxx";
        EXPECT_EQ(LoadString(id, buffer, sizeof buffer), 0u) << id;
        EXPECT_EQ(buffer[0], '\0') << id;
        EXPECT_EQ(LoadString(id), "") << id;
    }
}

// The size given to LoadString counts the terminator, while the returned length does not. A size
// of 0 or a null buffer gives 0 and writes nothing.
TEST_F(StringTable, CopyIsBoundedByTheBuffer) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Size 5 leaves room for "Hilf" in bytes 0 to 3 and the terminator in byte 4, so byte 5 is the
    // first one that has to keep its x.
    EXPECT_EQ(LoadString(200, buffer, 5), 4u);
    EXPECT_STREQ(buffer, "Hilf");
    EXPECT_EQ(buffer[5], 'x');  // nothing written past the given size

    // Size 1 has room for the terminator alone. Byte 0 held the H of the previous call, so finding
    // zero there shows that it was written.
    EXPECT_EQ(LoadString(200, buffer, 1), 0u);
    EXPECT_EQ(buffer[0], '\0');

    // The previous call left a zero here; the x makes a terminator written in spite of size 0
    // visible.
    buffer[0] = 'x';
    EXPECT_EQ(LoadString(200, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadString(200, nullptr, 10), 0u);

    // A buffer exactly one larger than the text holds it whole.
    const std::string text = LoadString(231);
    // Text 231 has 25 bytes including its two trailing blanks, so the buffer gets 26. A copy that
    // stopped one byte early would lose the last blank.
    std::string exact(text.size() + 1, 'x');
    EXPECT_EQ(LoadString(231, exact.data(), exact.size()), text.size());
    // c_str() ends the comparison at the terminator, which exact itself counts as part of its
    // size.
    EXPECT_EQ(std::string(exact.c_str()), text);
}

// The offsets count from 0, and the header lines are plain ASCII, so a byte offset is also a
// column. For 288, "Programm" and 12 blanks put "Nachricht" at 20, and its 9 letters and 11 blanks
// put "Datum/Zeit" at 40. A translation that changes a word's length has to adjust the blanks
// after it.
TEST_F(StringTable, ListingHeaderLinesKeepTheirColumns) {
    const std::string error = LoadString(288);
    EXPECT_EQ(error.find("Nachricht"), 20u);
    EXPECT_EQ(error.find("Datum/Zeit"), 40u);
    EXPECT_EQ(LoadString(289), std::string(49, '_'));
    const std::string audit = LoadString(358);
    EXPECT_EQ(audit.find("Datenstation"), 21u);
    EXPECT_EQ(audit.find("Typ"), 37u);
    EXPECT_EQ(audit.find("Dat./Uhr."), 64u);
    EXPECT_EQ(LoadString(359), std::string(74, '_'));
}

}  // namespace
