// faultview: the log kind and per-program constants of the error log viewer.
#include "apps/kinds.h"
#include "errorlog/errorlog.h"
#include "resources/ids.h"
#include "server/server.h"

// Gathers the error log's routines, dialogs, text numbers and behaviour switches in one constant
// table, whose address main stores in kindRoutines before it calls StartViewer. The routines
// belong together as a set, so an entry must not be swapped for its audit counterpart, which casts
// records to AuditRecord. The declaration in apps/kinds.h gives this const object external
// linkage; without that include main.cpp would not link.
const LogKindRoutines kFaultviewKind{
    .defaultSortMode = 4,
    .comparatorForSortMode = ErrorComparatorFor,
    .sortByKey = SortErrorsByKey,
    .readThread = ErrorReadThread,
    .decodeBlock = DecodeErrorBlock,
    .buildBlock = BuildErrorBlock,
    .setColumns = SetErrorColumns,
    .splitLastColumn = kErrorSplitLastColumn,
    .writeListing = WriteErrorListing,
    .detailsProc = ERRVIEWPROC,
    .detailsDialogId = DialogId::ErrorDetails,
    .sortProc = ERRSORTPROC,
    .sortDialogId = DialogId::ErrorSort,
    .logSize = &kErrorLogSize,
    .resourceId = ResourceId::Faultview,
    .titlePatternId = 281,
    .plainTitleId = 282,
    .wrongParameterTextId = 283,
    .wrongParameterHelpId = 100,
    .logSizeDialogId = DialogId::ErrorLogSize,
    .aboutDialogId = DialogId::FaultviewAbout,
    .recordViewNameId = 252,
    .windowClass = "cvfaultwin",
    .settingsFileName = "\\NWSPROG\\CVFAULT.INI",
    .programName = "faultview",
    .usageSubject = "das Fehlerprotokoll eines Corvid-Servers oder einer Datenstation",
    .requesterWaitLoop = false,
    .serversOnly = false,
    .waitPointerOverWindow = false,
    .focusViewAfterServerDialog = true,
};
