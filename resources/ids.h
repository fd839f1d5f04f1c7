// The ids of the one resource set, named once: the menu commands and
// pull-downs of both main windows, the resources of each program, and the
// dialog templates. Resources, procedures and tests use these names.
#pragma once

#include <cstdint>

namespace CommandId {
enum : uint16_t {
    ClearLog = 3,
    Print = 4,
    SaveToFile = 5,
    Details = 7,
    Sort = 9,
    Refresh = 10,  // F5
    SelectServer = 12,
    MaximumLogSize = 13,
    HelpForHelp = 15,
    ExtendedHelp = 16,  // F1
    KeysHelp = 17,
    HelpIndex = 18,
    ProductInformation = 19,
    Exit = 20,      // F3
    NoAction = 21,  // Esc
};
}

namespace PullDownId {
enum : uint16_t { File = 2, Selected = 6, View = 8, Options = 11, Help = 14 };
}

// Menu bar, accelerators, icon and help table row of each program's frame.
namespace ResourceId {
enum : uint16_t { Faultview = 1, Trailview = 3, HelpTable = 20 };
}

namespace DialogId {
enum : uint16_t {
    ErrorDetails = 10001,
    ErrorSort = 10021,
    ErrorLogSize = 10041,
    AuditLogSize = 10042,
    Print = 10051,
    ServerSelect = 10071,
    FaultviewAbout = 10090,
    TrailviewAbout = 10091,
    AuditDetails = 10101,
    AuditSort = 10121,
    Progress = 10140,
};
}

// Controls of each dialog.
namespace ErrorDetailsControl {
enum : uint16_t {
    ErrorLabel = 10017,
    Code = 10018,
    ProgramLabel = 10003,
    Program = 10004,
    TimeLabel = 10005,
    Time = 10006,
    MessageLabel = 10007,
    Message = 10008,
    DescriptionLabel = 10009,
    Description = 10010,
    HexDataLabel = 10015,
    HexData = 10016,
    Next = 10012,
    Previous = 10013,
    Close = 10011,
    Help = 10014,
};
}
namespace ErrorSortControl {
enum : uint16_t {
    OrderBox = 10023,
    Oldest = 10024,
    Newest = 10025,
    Grouped = 10026,
    Ok = 10027,
    Cancel = 10028,
    Help = 10029,
};
}
namespace LogSizeControl {
enum : uint16_t {
    SizeLabel = 10044,
    Size = 10045,
    Ok = 10046,
    Cancel = 10047,
    Help = 10048,
};
}
namespace PrintControl {
enum : uint16_t {
    PortNameLabel = 10053,
    PortName = 10054,
    Ok = 10055,
    Cancel = 10056,
    Help = 10057,
};
}
namespace ServerSelectControl {
enum : uint16_t {
    ServerNameLabel = 10073,
    ServerName = 10074,
    NameHeading = 10075,
    CommentHeading = 10076,
    ServerList = 10077,
    Ok = 10078,
    Cancel = 10079,
    Help = 10080,
};
}
namespace AboutControl {
enum : uint16_t {
    Any = 10092,
};
}
namespace AuditDetailsControl {
enum : uint16_t {
    UserLabel = 10103,
    User = 10104,
    WorkstationLabel = 10114,
    Workstation = 10115,
    EventLabel = 10105,
    Event = 10106,
    TimeLabel = 10107,
    Time = 10108,
    DescriptionLabel = 10109,
    Description = 10110,
    Next = 10112,
    Previous = 10113,
    Close = 10111,
    Help = 10116,
};
}
namespace AuditSortControl {
enum : uint16_t {
    OrderBox = 10123,
    Oldest = 10124,
    Newest = 10125,
    GroupBox = 10126,
    ByUser = 10127,
    ByEvent = 10128,
    Ok = 10129,
    Cancel = 10130,
    Help = 10131,
};
}
namespace ProgressControl {
enum : uint16_t {
    Please = 10142,
    StatusLine = 10143,
};
}

// Panels of the help library shown by the dialogs' Help buttons.
namespace HelpPanel {
enum : uint16_t {
    ErrorDetails = 50,
    AuditDetails = 51,
    ErrorSort = 52,
    AuditSort = 53,
    ErrorLogSize = 54,
    AuditLogSize = 55,
    Print = 56,
    ServerSelect = 58,
    NoMessageText = 132,  // error details of an entry without message text
};
}
