// Preloaded into the console program by its test, so that the program meets a failure once its client
// exists: one frame of the data channel is refused with ENOTSUP, as libzmq refuses a send it cannot
// make. SENVARA_TEST_FAILING_SEND=N picks the N-th frame of more than one byte sent on a PAIR socket
// (only the data channel sends those: the session socket is a REQ and a wake-up is one byte); every
// other send goes to libzmq unchanged.

#include <dlfcn.h>
#include <zmq.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

using SendFunction = int (*)(void*, const void*, std::size_t, int);

long failingFrame() {
    const char* text = std::getenv("SENVARA_TEST_FAILING_SEND");
    return text == nullptr ? 0 : std::strtol(text, nullptr, 10);
}

bool isPairSocket(void* socket) {
    int type = 0;
    std::size_t size = sizeof type;
    return zmq_getsockopt(socket, ZMQ_TYPE, &type, &size) == 0 && type == ZMQ_PAIR;
}

}  // namespace

extern "C" int zmq_send(void* socket, const void* buffer, std::size_t length, int flags) {
    static const SendFunction librarySend = reinterpret_cast<SendFunction>(dlsym(RTLD_NEXT, "zmq_send"));
    static const long failing = failingFrame();
    static std::atomic<long> dataFrames{0};
    if (failing > 0 && length > 1 && isPairSocket(socket) && ++dataFrames == failing) {
        errno = ENOTSUP;
        return -1;
    }
    return librarySend(socket, buffer, length, flags);
}
