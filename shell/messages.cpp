// Message boxes, the error box of a result code, and the centring of dialogs.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "resources/resources.h"
#include "services/msglookup.h"
#include "shell/shell.h"
#include "shell/state.h"

// LookUpCodeText sets this text and the help id below together, and ShowErrorCode reads them right
// after it. Each lookup replaces the previous pair.
std::string errorText;
uint16_t errorHelpId = 0;

namespace {
constexpr size_t kTitleSize = 60;       // 59 characters and the zero
constexpr size_t kErrorTextSize = 256;  // 255 characters and the zero
constexpr uint16_t kEmptyTitleId = 236;

// An unknown style gets the same box as STYLE_WARNING. STYLE_PLAIN_WARNING is the one style
// without a Help button.
uint32_t BoxStyle(MessageStyle style) {
    switch (style) {
        case STYLE_YESNO:
            return MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable;
        case STYLE_NOTE:
            return MessageBoxStyle::OkHelp | MessageBoxStyle::IconInformation | MessageBoxStyle::Moveable;
        case STYLE_ERROR:
            return MessageBoxStyle::OkHelp | MessageBoxStyle::IconError | MessageBoxStyle::Moveable;
        case STYLE_PLAIN_WARNING:
            return MessageBoxStyle::Ok | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable;
        case STYLE_WARNING:
        default:
            return MessageBoxStyle::OkHelp | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable;
    }
}

// Looks `code` up in a message file into `buffer`: at most 255 characters and the zero.
uint16_t LookUpInto(std::array<char, kErrorTextSize>& buffer, uint16_t code, uint16_t fileNameId) {
    // A failed lookup writes nothing, so without this a second lookup in the same buffer could
    // leave older text behind.
    buffer.fill(0);
    const std::string fileName = LoadString(fileNameId);
    size_t length = 0;
    return LookUpMessage(nullptr, 0, buffer.data(), buffer.size(), code, fileName.c_str(), &length);
}
}  // namespace

uint32_t ShowMessage(const std::string& text, uint16_t titleId, uint16_t helpId, MessageStyle style) {
    std::array<char, kTitleSize> title{};
    // A titleId of 0 stands for string 236, so callers without a title of their own need no
    // special case.
    LoadString(titleId == 0 ? kEmptyTitleId : titleId, title.data(), title.size());
    return ShowMessageBox(mainWindow, text, title.data(), helpId, BoxStyle(style));
}

// Finds the text of a code and returns the title's string id. The second file is tried only when
// the first one lacks the number (317); any other failure, such as a missing file, ends the search
// with an empty text. Found in the first file gives title 235 and help 119, found in the second
// 230 and 120, found nowhere 230 and 117.
uint16_t LookUpCodeText(uint16_t code) {
    uint16_t titleId = 235;  // "Systemfehler"
    std::array<char, kErrorTextSize> buffer{};
    errorHelpId = 119;
    const uint16_t systemResult = LookUpInto(buffer, code, 202);  // KRN001.MSG
    if (systemResult == ResultCode::MessageNotFound) {
        errorHelpId = 120;
        if (LookUpInto(buffer, code, 201) != 0) {  // NWS.MSG
            errorHelpId = 117;
            buffer.fill(0);
        }
        titleId = 230;  // "Unbekannter Fehler ausgegeben"
    } else if (systemResult != 0) {
        errorHelpId = 117;
        titleId = 230;
        buffer.fill(0);
    }
    JoinMessageLines(buffer.data());
    // The length is taken only after the lines are joined, and the limit of 255 keeps the scan
    // inside the buffer.
    errorText.assign(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    return titleId;
}

// Builds the message in the shared textBuffer: first string 231 formatted with the code, then the
// looked-up text, cut to fit. In a buffer of 512 bytes, a 40-byte first part would leave room for
// 471 bytes and the zero.
uint32_t ShowErrorCode(uint16_t code) {
    const uint16_t titleId = LookUpCodeText(code);
    const std::string pattern = LoadString(231);
    std::snprintf(textBuffer.data(), textBuffer.size(), pattern.c_str(), static_cast<int>(code));
    const size_t used = strnlen(textBuffer.data(), textBuffer.size() - 1);
    const size_t room = textBuffer.size() - 1 - used;
    const size_t take = std::min(room, errorText.size());
    std::memcpy(textBuffer.data() + used, errorText.data(), take);
    textBuffer[used + take] = '\0';
    return ShowMessage(textBuffer.data(), titleId, errorHelpId, STYLE_WARNING);
}

// Centres the dialog on its owner, then pushes it back inside the desktop. An owner at x 500, 200
// wide, and a dialog 300 wide give 500 + (-100) / 2 = 450; on a desktop 640 wide that would end at
// 750, so x becomes 340.
void CentredPosition(const WinRect& desktop, const WinRect& owner, const WinRect& dialog, int16_t& x,
                     int16_t& y) {
    // Integer division truncates toward zero; positions are kept in 16 bits.
    x = static_cast<int16_t>(owner.x + (owner.width - dialog.width) / 2);
    y = static_cast<int16_t>(owner.y + (owner.height - dialog.height) / 2);
    if (x < desktop.x) x = static_cast<int16_t>(desktop.x);
    if (x + dialog.width > desktop.x + desktop.width)
        x = static_cast<int16_t>(desktop.x + desktop.width - dialog.width);
    if (y < desktop.y) y = static_cast<int16_t>(desktop.y);
    if (y + dialog.height > desktop.y + desktop.height)
        y = static_cast<int16_t>(desktop.y + desktop.height - dialog.height);
}

void CentreDialog(WinHandle dialog) {
    WinHandle owner = OwnerOf(dialog);
    // Without an owner there is nothing to centre on, and the dialog stays where it is.
    if (!owner) return;
    // The owner's place on the screen: a child window's position is relative
    // to its parent, so the parents' positions are added up.
    WinRect ownerRect = QueryWindowRect(owner);
    // An owner at (10, 20) in a parent at (100, 50) counts as (110, 70).
    for (WinHandle parent = ParentOf(owner); parent; parent = ParentOf(parent)) {
        const WinRect parentRect = QueryWindowRect(parent);
        ownerRect.x += parentRect.x;
        ownerRect.y += parentRect.y;
    }
    // Only the width and height matter here; the dialog's present position plays no part.
    const WinRect dialogRect = QueryWindowRect(dialog);
    int16_t x = 0, y = 0;
    CentredPosition(DesktopRect(), ownerRect, dialogRect, x, y);
    MoveWindowTo(dialog, x, y);
}
