/*
 * Passes one open descriptor between processes as SCM_RIGHTS control data on a connected Unix
 * socket. Both directions use the same self-contained message buffer: the sender fills in the
 * control header, while the receiver lets the kernel fill it and then copies the descriptor out.
 * One message of one data byte stands for one descriptor, so a transfer count of 1 is the success
 * test on both sides.
 */
#include "platform/linux/descriptor_passing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace retrodisk::platform {

namespace {

// One byte of data carries the SCM_RIGHTS control message: a descriptor
// cannot travel alone.
struct DescriptorMessage {
    char byte = 'D';
    iovec data{&byte, 1};
    // CMSG_FIRSTHDR returns a cmsghdr pointer into this array, so the bytes need that type's
    // alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};

    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
    }
    // The message header points at this object's own members; a copy would still point into the
    // original.
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

}  // namespace

bool send_descriptor(int socket, int fd) {
    DescriptorMessage m;
    cmsghdr* header = CMSG_FIRSTHDR(&m.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counts; the receiver compares
    // against this same value.
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    ssize_t sent;
    do {
        // With MSG_NOSIGNAL a closed peer gives an EPIPE error here instead of a SIGPIPE that
        // could end the process.
        sent = ::sendmsg(socket, &m.message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

int receive_descriptor(int socket) {
    DescriptorMessage m;
    ssize_t received;
    do {
        received = ::recvmsg(socket, &m.message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    // Zero means the peer closed its end, a negative value that the call failed.
    if (received != 1) return -1;
    int fd = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&m.message); header != nullptr;
         header = CMSG_NXTHDR(&m.message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
        }
    }
    if ((m.message.msg_flags & MSG_CTRUNC) != 0 && fd >= 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace retrodisk::platform
