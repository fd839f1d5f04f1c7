// trailview: the log kind and per-program constants of the audit log viewer.
#include "apps/kinds.h"
#include "audit/audit.h"
#include "output/output.h"

namespace {
uint16_t WriteListing(const char* fileName) { return WriteAuditListing(fileName); }
}  // namespace

const LogKindRoutines kTrailviewKind{
    .logKind = LOGKIND_AUDIT,
    .defaultSortMode = 13,
    .comparatorForSortMode = AuditComparatorFor,
    .readThread = AuditReadThread,
    .decodeBlock = DecodeAuditBlock,
    .setColumns = SetAuditColumns,
    .writeListing = WriteListing,
    .detailsProc = AUDVIEWPROC,
    .detailsDialogId = 10101,
    .sortProc = AUDSORTPROC,
    .sortDialogId = 10121,
    .resourceId = 3,
    .titlePatternId = 351,
    .plainTitleId = 352,
    .wrongParameterTextId = 353,
    .wrongParameterHelpId = 101,
    .logSizeDialogId = 10042,
    .aboutDialogId = 10091,
    .recordViewNameId = 254,
    .windowClass = "cvtrailwin",
    .settingsFileName = "\\NWSPROG\\CVTRAIL.INI",
    .requesterWaitLoop = true,
};
