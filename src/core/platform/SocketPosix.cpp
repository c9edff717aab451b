/*
 * Shuts a socket down both ways through POSIX shutdown.
 */
#include <sys/socket.h>

#include "core/platform/Socket.hpp"

namespace tq520 {

void shutdown_socket(int socket) { ::shutdown(socket, SHUT_RDWR); }

}  // namespace tq520
