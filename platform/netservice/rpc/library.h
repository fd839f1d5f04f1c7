// What both ends of the station service set in the gRPC library before their
// first channel or server.
#pragma once

namespace netservice::rpc {

// Turns off the lock-order bookkeeping that the system's Abseil keeps for every
// mutex, which gRPC uses throughout: a debugging aid that takes a global lock
// of its own around each lock and unlock, so that a connection's threads queue
// behind one another (about half of the futex calls of a read pass). Once per
// process; later calls do nothing.
void PrepareLibrary();

}  // namespace netservice::rpc
