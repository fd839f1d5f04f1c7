// trailview: the log kind and per-program constants of the audit log viewer.
#include "apps/kinds.h"
#include "audit/audit.h"
#include "server/server.h"

const LogKindRoutines kTrailviewKind{
    .defaultSortMode = 13,
    .comparatorForSortMode = AuditComparatorFor,
    .readThread = AuditReadThread,
    .decodeBlock = DecodeAuditBlock,
    .setColumns = SetAuditColumns,
    .splitLastColumn = kAuditSplitLastColumn,
    .writeListing = WriteAuditListing,
    .detailsProc = AUDVIEWPROC,
    .detailsDialogId = 10101,
    .sortProc = AUDSORTPROC,
    .sortDialogId = 10121,
    .logSize = &kAuditLogSize,
    .resourceId = 3,
    .titlePatternId = 351,
    .plainTitleId = 352,
    .wrongParameterTextId = 353,
    .wrongParameterHelpId = 101,
    .logSizeDialogId = 10042,
    .aboutDialogId = 10091,
    .windowClass = "cvtrailwin",
    .settingsFileName = "\\NWSPROG\\CVTRAIL.INI",
    .requesterWaitLoop = true,
    .serversOnly = true,
    .waitPointerOverWindow = true,
    .focusViewAfterServerDialog = false,
};
