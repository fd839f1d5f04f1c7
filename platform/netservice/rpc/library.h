// What both ends of the station service set in the gRPC library before their
// first channel or server.
#pragma once

namespace netservice::rpc {

// Turns off the lock-order bookkeeping that the system's Abseil keeps for every
// mutex, which gRPC uses throughout: a debugging aid that takes a global lock
// of its own around each lock and unlock, so that a connection's threads queue
// behind one another (about half of the futex calls of a read pass). Once per
// process; later calls do nothing.
// Also keeps freed memory at the top of a thread's heap up to 16 MB rather
// than 128 KB: the transport takes and frees its buffers block by block, and
// a heap given back to the system after each block faults every page of the
// next one in afresh (a bare read stream ran at a third of its speed).
void PrepareLibrary();

}  // namespace netservice::rpc
