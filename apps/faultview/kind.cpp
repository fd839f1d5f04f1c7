// faultview: the log kind and per-program constants of the error log viewer.
#include "apps/kinds.h"
#include "errorlog/errorlog.h"
#include "server/server.h"

const LogKindRoutines kFaultviewKind{
    .defaultSortMode = 4,
    .comparatorForSortMode = ErrorComparatorFor,
    .readThread = ErrorReadThread,
    .decodeBlock = DecodeErrorBlock,
    .setColumns = SetErrorColumns,
    .splitLastColumn = kErrorSplitLastColumn,
    .writeListing = WriteErrorListing,
    .detailsProc = ERRVIEWPROC,
    .detailsDialogId = 10001,
    .sortProc = ERRSORTPROC,
    .sortDialogId = 10021,
    .logSize = &kErrorLogSize,
    .resourceId = 1,
    .titlePatternId = 281,
    .plainTitleId = 282,
    .wrongParameterTextId = 283,
    .wrongParameterHelpId = 100,
    .logSizeDialogId = 10041,
    .aboutDialogId = 10090,
    .windowClass = "cvfaultwin",
    .settingsFileName = "\\NWSPROG\\CVFAULT.INI",
    .requesterWaitLoop = false,
    .serversOnly = false,
    .waitPointerOverWindow = false,
    .focusViewAfterServerDialog = true,
};
