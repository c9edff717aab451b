/*
 * Shuts a socket down both ways through Winsock, casting to SOCKET.
 */
#include <winsock2.h>

#include "core/platform/Socket.hpp"

namespace tq520 {

void shutdown_socket(int socket) { ::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

}  // namespace tq520
