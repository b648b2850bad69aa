// Handing an open descriptor from one process to another over a Unix socket.
#pragma once

namespace retrodisk::platform {

// Sends `fd` over the connected Unix socket `socket`; false when it could not.
bool send_descriptor(int socket, int fd);
// Waits for a descriptor on `socket`; -1 when the other side closed without one.
int receive_descriptor(int socket);

}  // namespace retrodisk::platform
