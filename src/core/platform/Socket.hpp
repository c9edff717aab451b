#pragma once
// Sockets of a network library, as the library hands them out (an int on every system).

namespace tq520 {

// Shuts both directions of an open socket down without closing it: a wait for data on it
// in another thread ends at once, and the socket stays the library's to close.
void shutdown_socket(int socket);

}  // namespace tq520
