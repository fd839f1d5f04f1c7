// faultview: the log kind and per-program constants of the error log viewer.
#include "apps/kinds.h"
#include "errorlog/errorlog.h"
#include "output/output.h"

namespace {
uint16_t WriteListing(const char* fileName) { return WriteErrorListing(fileName); }
}  // namespace

const LogKindRoutines kFaultviewKind{
    .logKind = LOGKIND_ERROR,
    .defaultSortMode = 4,
    .comparatorForSortMode = ErrorComparatorFor,
    .readThread = ErrorReadThread,
    .decodeBlock = DecodeErrorBlock,
    .setColumns = SetErrorColumns,
    .writeListing = WriteListing,
    .detailsProc = ERRVIEWPROC,
    .detailsDialogId = 10001,
    .sortProc = ERRSORTPROC,
    .sortDialogId = 10021,
    .resourceId = 1,
    .titlePatternId = 281,
    .plainTitleId = 282,
    .wrongParameterTextId = 283,
    .wrongParameterHelpId = 100,
    .logSizeDialogId = 10041,
    .aboutDialogId = 10090,
    .recordViewNameId = 252,
    .windowClass = "cvfaultwin",
    .settingsFileName = "\\NWSPROG\\CVFAULT.INI",
    .requesterWaitLoop = false,
};
