// trailview: the log kind and per-program constants of the audit log viewer.
#include "apps/kinds.h"
#include "audit/audit.h"
#include "resources/ids.h"
#include "server/server.h"

// Supplies the audit log's side of the viewer as one constant table, which main selects through
// kindRoutines before StartViewer. Sort mode 13 makes AuditComparatorFor return
// CompareAuditOldest, so records order by time stamp alone, oldest first; unknown codes end there
// too. Both block routines share one path: DecodeAuditBlock runs BuildAuditBlock, then hands the
// result over with SetAuditColumns. The four closing switches are the reverse of faultview's.
const LogKindRoutines kTrailviewKind{
    .defaultSortMode = 13,
    .comparatorForSortMode = AuditComparatorFor,
    .sortByKey = SortAuditByKey,
    .readThread = AuditReadThread,
    .decodeBlock = DecodeAuditBlock,
    .buildBlock = BuildAuditBlock,
    .setColumns = SetAuditColumns,
    .splitLastColumn = kAuditSplitLastColumn,
    .writeListing = WriteAuditListing,
    .detailsProc = AUDVIEWPROC,
    .detailsDialogId = DialogId::AuditDetails,
    .sortProc = AUDSORTPROC,
    .sortDialogId = DialogId::AuditSort,
    .logSize = &kAuditLogSize,
    .resourceId = ResourceId::Trailview,
    .titlePatternId = 351,
    .plainTitleId = 352,
    .wrongParameterTextId = 353,
    .wrongParameterHelpId = 101,
    .logSizeDialogId = DialogId::AuditLogSize,
    .aboutDialogId = DialogId::TrailviewAbout,
    .recordViewNameId = 254,
    .windowClass = "cvtrailwin",
    .settingsFileName = "\\NWSPROG\\CVTRAIL.INI",
    .programName = "trailview",
    .usageSubject = "das Prüfprotokoll eines Corvid-Servers",
    .requesterWaitLoop = true,
    .serversOnly = true,
    .waitPointerOverWindow = true,
    .focusViewAfterServerDialog = false,
};
