// Dialog templates: every dialog with its controls, ids, texts and styles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// One expected control. An empty text is a demand of its own: the template must then hold an empty
// string, not null.
struct Control {
    uint16_t id;
    ControlKind kind;
    const char* text;  // null: not checked (icons)
};
struct Dialog {
    uint16_t id;
    const char* title;
    std::vector<Control> controls;
};

// The order of the controls is part of the expectation, as they are compared by position. Ids
// could not serve for that: 10044 to 10048 occur in both size dialogs, and within each product
// information dialog every control has the id 10092. The tilde in a text is compared like any
// other character.
const std::vector<Dialog> kDialogs = {
    {10001,
     "Fehlerdetails",
     {{10017, CTL_STATIC, "Fehler"},
      {10018, CTL_STATIC, ""},
      {10003, CTL_STATIC, "Programm"},
      {10004, CTL_STATIC, ""},
      {10005, CTL_STATIC, "Empfangsdatum/-zeit"},
      {10006, CTL_STATIC, ""},
      {10007, CTL_STATIC, "Nachricht"},
      {10008, CTL_MULTILINE, ""},
      {10009, CTL_STATIC, "Beschreibung"},
      {10010, CTL_MULTILINE, ""},
      {10015, CTL_STATIC, "Hexadezimaldaten"},
      {10016, CTL_MULTILINE, ""},
      {10012, CTL_PUSHBUTTON, "~Nächster"},
      {10013, CTL_PUSHBUTTON, "~Vorheriger"},
      {10011, CTL_PUSHBUTTON, "~Schließen"},
      {10014, CTL_HELPBUTTON, "~Hilfe"}}},
    {10021,
     "Fehlerprotokoll sortieren",
     {{10023, CTL_GROUPBOX, "Reihenfolge"},
      {10024, CTL_RADIO, "Ä~ltester zuerst"},
      {10025, CTL_RADIO, "~Neuester zuerst"},
      {10026, CTL_CHECKBOX, "Nach ~Programm mit Fehlerbericht gruppieren"},
      {10027, CTL_PUSHBUTTON, "~OK"},
      {10028, CTL_PUSHBUTTON, "~Abbruch"},
      {10029, CTL_HELPBUTTON, "~Hilfe"}}},
    {10041,
     "Fehlerprotokollgröße",
     {{10044, CTL_STATIC, "Max. Protokollgröße (KB)"},
      {10045, CTL_ENTRY, ""},
      {10046, CTL_PUSHBUTTON, "~OK"},
      {10047, CTL_PUSHBUTTON, "~Abbruch"},
      {10048, CTL_HELPBUTTON, "~Hilfe"}}},
    {10042,
     "Prüfprotokollgröße",
     {{10044, CTL_STATIC, "Max. Protokollgröße (KB)"},
      {10045, CTL_ENTRY, ""},
      {10046, CTL_PUSHBUTTON, "~OK"},
      {10047, CTL_PUSHBUTTON, "~Abbruch"},
      {10048, CTL_HELPBUTTON, "~Hilfe"}}},
    {10051,
     "Datei drucken",
     {{10053, CTL_STATIC, "Anschlußnamen angeben"},
      {10054, CTL_ENTRY, ""},
      {10055, CTL_PUSHBUTTON, "~OK"},
      {10056, CTL_PUSHBUTTON, "~Abbruch"},
      {10057, CTL_HELPBUTTON, "~Hilfe"}}},
    {10071,
     "Server auswählen",
     {{10073, CTL_STATIC, "Server setzen auf:"},
      {10074, CTL_ENTRY, ""},
      {10075, CTL_STATIC, "Server-Name"},
      {10076, CTL_STATIC, "Kommentar"},
      {10077, CTL_LIST, ""},
      {10078, CTL_PUSHBUTTON, "~OK"},
      {10079, CTL_PUSHBUTTON, "~Abbruch"},
      {10080, CTL_HELPBUTTON, "~Hilfe"}}},
    {10090,
     "Produktinformation",
     {{10092, CTL_ICON, nullptr},
      {10092, CTL_STATIC, "CVFAULT"},
      {10092, CTL_STATIC, "Corvid Fehlerprotokolldienstprogramm"},
      {10092, CTL_STATIC, "Version 5.0"},
      {10092, CTL_PUSHBUTTON, "~OK"}}},
    {10091,
     "Produktinformationen",
     {{10092, CTL_ICON, nullptr},
      {10092, CTL_STATIC, "CVTRAIL"},
      {10092, CTL_STATIC, "Corvid Prüfprotokolldienstprogramm"},
      {10092, CTL_STATIC, "Version 5.0"},
      {10092, CTL_PUSHBUTTON, "~OK"}}},
    {10101,
     "Prüfereignisdetails",
     {{10103, CTL_STATIC, "Benutzer-ID"},
      {10104, CTL_TEXTFIELD, ""},
      {10114, CTL_STATIC, "Datenstation"},
      {10115, CTL_TEXTFIELD, ""},
      {10105, CTL_STATIC, "Ereignis"},
      {10106, CTL_TEXTFIELD, ""},
      {10107, CTL_STATIC, "Empfangsdatum/-zeit"},
      {10108, CTL_TEXTFIELD, ""},
      {10109, CTL_STATIC, "Beschreibung"},
      {10110, CTL_MULTILINE, ""},
      {10112, CTL_PUSHBUTTON, "~Nächster"},
      {10113, CTL_PUSHBUTTON, "~Vorheriger"},
      {10111, CTL_PUSHBUTTON, "~Schließen"},
      {10116, CTL_HELPBUTTON, "~Hilfe"}}},
    {10121,
     "Prüfprotokoll sortieren",
     {{10123, CTL_GROUPBOX, "Reihenfolge"},
      {10124, CTL_RADIO, "Ä~ltester zuerst"},
      {10125, CTL_RADIO, "~Neuester zuerst"},
      {10126, CTL_GROUPBOX, "Gruppieren nach"},
      {10127, CTL_CHECKBOX, "~Benutzer-ID"},
      {10128, CTL_CHECKBOX, "~Prüfereignis"},
      {10129, CTL_PUSHBUTTON, "~OK"},
      {10130, CTL_PUSHBUTTON, "~Abbruch"},
      {10131, CTL_HELPBUTTON, "~Hilfe"}}},
    {10140, "Datei wird gelesen", {{10142, CTL_STATIC, "Bitte warten."}, {10143, CTL_STATIC, ""}}},
};

// Returns the first control with the id, or null if there is none. Where an id repeats, later
// controls cannot be reached this way: for 10092 in dialog 10090 the result is the icon, never the
// button.
const ControlTemplate* FindControl(const DialogTemplate& dialog, uint16_t id) {
    for (uint16_t i = 0; i < dialog.controlCount; ++i) {
        if (dialog.controls[i].id == id) return &dialog.controls[i];
    }
    return nullptr;
}

TEST(DialogTemplates, EveryDialogHasItsTitleAndControlsInOrder) {
    for (const Dialog& want : kDialogs) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const DialogTemplate* dialog = FindDialogTemplate(want.id);
        // A missing template must end the test here, since the following lines read through the
        // pointer.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->id, want.id);
        EXPECT_STREQ(dialog->title, want.title);
        // The loop below indexes both lists with one counter, so unequal counts have to stop the
        // test before it.
        ASSERT_EQ(dialog->controlCount, want.controls.size());
        // Starts again at 0 for each dialog, so the first control passes with any row. Equal rows
        // are allowed, as controls may stand side by side.
        uint16_t previousRow = 0;
        for (size_t i = 0; i < want.controls.size(); ++i) {
            const ControlTemplate& control = dialog->controls[i];
            SCOPED_TRACE("control " + std::to_string(want.controls[i].id));
            EXPECT_EQ(control.id, want.controls[i].id);
            EXPECT_EQ(control.kind, want.controls[i].kind);
            // Icons have no text to compare, but their id, kind and row are still checked.
            if (want.controls[i].text != nullptr) {
                ASSERT_NE(control.text, nullptr);
                EXPECT_STREQ(control.text, want.controls[i].text);
            }
            EXPECT_GE(control.row, previousRow) << "rows run from top to bottom";
            previousRow = control.row;
        }
    }
}

TEST(DialogTemplates, UnknownIdsHaveNoTemplate) {
    // 0 and 65535 are the ends of the id range, and the others lie next to or between real
    // dialogs. 10092 is in use as a control id, which must not make it a dialog.
    for (uint16_t id : {0, 1, 10000, 10002, 10092, 10100, 10141, 65535}) {
        EXPECT_EQ(FindDialogTemplate(id), nullptr) << id;
    }
}

TEST(DialogTemplates, ButtonsShareOneRowAndOneOfThemIsTheDefault) {
    for (const Dialog& want : kDialogs) {
        if (want.id == 10140) continue;  // no buttons
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const DialogTemplate& dialog = *FindDialogTemplate(want.id);
        // A set keeps equal rows once, so a size of 1 means that all buttons of the dialog, help
        // button included, are in the same row.
        std::set<uint16_t> buttonRows;
        int defaults = 0;
        for (uint16_t i = 0; i < dialog.controlCount; ++i) {
            const ControlTemplate& control = dialog.controls[i];
            if (control.kind == CTL_PUSHBUTTON || control.kind == CTL_HELPBUTTON) {
                buttonRows.insert(control.row);
            }
            // The flag is looked for on controls of every kind, so one set on an entry field, for
            // example, is caught as well as a second default button.
            if (control.style & CS_DEFAULT) {
                EXPECT_EQ(control.kind, CTL_PUSHBUTTON);
                ++defaults;
            }
        }
        EXPECT_EQ(buttonRows.size(), 1u);
        EXPECT_EQ(defaults, 1);
    }
    // The expected default button of each dialog whose buttons have ids of their own. The two
    // product information dialogs are left out because FindControl would return their icon for
    // 10092; the count above covers them.
    struct DefaultButton {
        uint16_t dialog, button;
    };
    // The first entry names its type so that the element type of the list can be deduced; the
    // plain braces after it could not supply one.
    for (DefaultButton d : {DefaultButton{10001, 10012},
                            {10021, 10027},
                            {10041, 10046},
                            {10042, 10046},
                            {10051, 10055},
                            {10071, 10078},
                            {10101, 10112},
                            {10121, 10129}}) {
        EXPECT_TRUE(FindControl(*FindDialogTemplate(d.dialog), d.button)->style & CS_DEFAULT) << d.dialog;
    }
}

TEST(DialogTemplates, FieldsCarryTheirStylesAndLimits) {
    // The styles shared by the multi-line fields, which show text that can be long but not edited.
    const uint32_t multiLine = CS_READONLY | CS_WRAP | CS_BORDER | CS_VSCROLL;
    struct Field {
        uint16_t dialog, control;
        uint32_t style;
    };
    for (Field f : {Field{10001, 10008, multiLine},
                    {10001, 10010, multiLine},
                    {10001, 10016, multiLine | CS_MONOSPACE},
                    {10101, 10110, multiLine},
                    {10101, 10106, CS_WRAP}}) {
        const ControlTemplate* control = FindControl(*FindDialogTemplate(f.dialog), f.control);
        ASSERT_NE(control, nullptr) << f.control;
        // Masking first means that the listed styles must all be set while further ones may be
        // present. For 10106 only CS_WRAP is required, so its other styles are left open.
        EXPECT_EQ(control->style & f.style, f.style) << f.control;
    }
    // For this text field the limit counts lines, whereas for the entry fields below it counts
    // characters.
    EXPECT_EQ(FindControl(*FindDialogTemplate(10101), 10106)->limit, 2) << "event field over two lines";

    struct Limit {
        uint16_t dialog, control, chars;
    };
    // The limit of 5 in both size dialogs lets at most 99999 be typed.
    for (Limit l : {Limit{10041, 10045, 5}, {10042, 10045, 5}, {10051, 10054, 300}, {10071, 10074, 17}}) {
        EXPECT_EQ(FindControl(*FindDialogTemplate(l.dialog), l.control)->limit, l.chars) << l.control;
    }
}

TEST(DialogTemplates, GroupBoxesFrameTheControlsThatFollow) {
    struct Group {
        uint16_t dialog, box, frames;
    };
    // `frames` is the number of controls after the box that it encloses. In dialog 10021 the box
    // 10023 takes in the radio buttons 10024 and 10025 and leaves the check box 10026 outside. In
    // 10121 each of the two boxes encloses the next two controls.
    for (Group g : {Group{10021, 10023, 2}, {10121, 10123, 2}, {10121, 10126, 2}}) {
        EXPECT_EQ(FindControl(*FindDialogTemplate(g.dialog), g.box)->frames, g.frames) << g.box;
    }
}

TEST(DialogTemplates, AboutDialogsShowTheirProgramsIcon) {
    // Compares the pointers, not the pictures: the dialog has to refer to the very data that
    // FindIconXpm returns.
    EXPECT_EQ(FindDialogTemplate(10090)->iconXpm, FindIconXpm(1));
    EXPECT_EQ(FindDialogTemplate(10091)->iconXpm, FindIconXpm(3));
    // Without this, two null pointers would satisfy the first comparison.
    EXPECT_NE(FindIconXpm(1), nullptr);
}

}  // namespace
