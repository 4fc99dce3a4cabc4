// The socket between the user's window program and a second start of it.

#include "platform/InstanceChannel.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// The answer of a listener that took the files.
const char kTaken[] = "taken\n";

// Passes file paths from a second process to the one already running, over a Unix stream socket.
// StartInstanceListener binds the socket and starts a thread running listen, which accepts one
// connection at a time and lets serve check the peer, read the message and call the handler.
// SendFilesToInstance is the other end: it sends the paths, ends its sending side and waits for
// the exact answer. The single Listener is kept behind a mutex, and StopInstanceListener takes it
// out, wakes the thread through a pipe and joins it before releasing anything the thread uses.
struct Listener {
    int fd = -1;
    int wake[2] = {-1, -1}; // written to stop the thread
    std::string path;
    std::thread thread;
};

std::mutex& listenerGuard()
{
    static std::mutex guard;
    return guard;
}

// Holds the one running listener, or null when there is none. Callers must hold listenerGuard()
// while they touch it.
std::unique_ptr<Listener>& listener()
{
    static std::unique_ptr<Listener> current;
    return current;
}

bool address(const std::string& path, sockaddr_un& out, std::string* why)
{
    std::memset(&out, 0, sizeof out);
    out.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the zeroed byte after the copied path has
    // to remain as terminator.
    if (path.empty() || path.size() >= sizeof out.sun_path) {
        if (why)
            *why = "the socket's path " + path + " is too long for a socket";
        return false;
    }
    std::memcpy(out.sun_path, path.c_str(), path.size());
    return true;
}

// Reads until the end of the message or the limit, waiting at most timeoutMs in all.
bool readAll(int fd, std::string& out, size_t limit, int timeoutMs)
{
    // One deadline covers the whole message, so a peer that sends a byte now and then cannot
    // extend the wait. The steady clock keeps it unaffected by changes of the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the peer has ended its sending side, which is the only thing that marks
        // a message as complete; an error gives false.
        if (n <= 0)
            return n == 0;
        // Checked before appending, so out never grows past the limit: a message of exactly limit
        // bytes passes, one byte more fails.
        if (out.size() + static_cast<size_t>(n) > limit)
            return false;
        out.append(buf, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One connection: the peer must be this user; its message the documents, one absolute path a
// line, nothing else.
void serve(int client, const InstanceFilesHandler& handler)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
        return;
    std::string message;
    // The listening thread serves nobody else meanwhile, so a silent client can hold it for at
    // most these two seconds.
    if (!readAll(client, message, kInstanceMessageBytes, 2000))
        return;
    std::vector<std::string> files;
    size_t at = 0;
    while (at < message.size()) {
        size_t end = message.find('\n', at);
        // The last line may lack its newline. For "/a\n\n/b" the loop takes "/a" at 0, skips the
        // empty line at 3, takes "/b" at 4 and stops at 7, past the size of 6.
        if (end == std::string::npos)
            end = message.size();
        const std::string line = message.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        if (line[0] != '/' || line.find('\0') != std::string::npos)
            return; // no document the program could open: nothing of the message is taken
        files.push_back(line);
    }
    // When the handler declines, or there is nothing to hand over, the connection closes without
    // an answer and the sender reads an empty one. The size less one leaves out the terminating
    // null, which would make the sender's comparison fail.
    if (!files.empty() && handler && handler(files))
        writeAll(client, kTaken, sizeof kTaken - 1);
}

void listen(Listener* self, InstanceFilesHandler handler)
{
    for (;;) {
        pollfd fds[2] = {{self->fd, POLLIN, 0}, {self->wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at before the socket, so a stop wins over a connection that is
        // waiting at the same moment.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int client = ::accept4(self->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client, handler);
        ::close(client);
    }
}

} // namespace

bool StartInstanceListener(const std::string& socketPath, InstanceFilesHandler handler, std::string* why)
{
    std::lock_guard<std::mutex> lock(listenerGuard());
    // An existing listener counts as success and stays as it is: the path and handler of this call
    // are then ignored.
    if (listener())
        return true;
    sockaddr_un addr;
    if (!address(socketPath, addr, why))
        return false;
    auto self = std::make_unique<Listener>();
    self->path = socketPath;
    self->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (self->fd < 0 || ::pipe2(self->wake, O_CLOEXEC) != 0) {
        if (why)
            *why = std::strerror(errno);
        if (self->fd >= 0)
            ::close(self->fd);
        return false;
    }
    // Only the holder of the instance lock listens: a socket file left by a program that ended
    // (killed) is its own old one, and goes. Made readable by the user alone.
    ::unlink(socketPath.c_str());
    // The mask makes bind create the socket file without any rights for group and others. It
    // belongs to the whole process, so it is put back right after bind.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(self->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(mask);
    if (!bound || ::listen(self->fd, 8) != 0) {
        if (why)
            *why = socketPath + ": " + std::strerror(errno);
        ::close(self->fd);
        ::close(self->wake[0]);
        ::close(self->wake[1]);
        return false;
    }
    // The thread gets a plain pointer while listener() takes ownership. The object itself does not
    // move, and StopInstanceListener joins the thread before destroying it, so the pointer stays
    // valid for the thread's whole life.
    Listener* raw = self.get();
    self->thread = std::thread(listen, raw, std::move(handler));
    listener() = std::move(self);
    return true;
}

// Must not be called from the handler, which runs on the listening thread: the join would then be
// a thread waiting for itself. It may have to wait for a connection being served.
void StopInstanceListener()
{
    std::unique_ptr<Listener> self;
    {
        // The lock covers only the handover, so other callers are not held up during the join, and
        // a second concurrent stop finds null and returns.
        std::lock_guard<std::mutex> lock(listenerGuard());
        self = std::move(listener());
    }
    if (!self)
        return;
    const char stop = 1;
    (void)!::write(self->wake[1], &stop, 1);
    // The descriptors are closed only after the join; closed earlier, their numbers could be
    // reused while the thread still polls them.
    if (self->thread.joinable())
        self->thread.join();
    ::close(self->fd);
    ::close(self->wake[0]);
    ::close(self->wake[1]);
    ::unlink(self->path.c_str());
}

bool SendFilesToInstance(const std::string& socketPath, const std::vector<std::string>& files, int timeoutMs,
                         std::string* why)
{
    sockaddr_un addr;
    if (!address(socketPath, addr, why))
        return false;
    // The socket must be the user's own: a socket another user put at the path is not talked to.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link at the path is refused even when it
    // leads to a socket.
    if (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
        if (why)
            *why = "no window program of this user listens at " + socketPath;
        return false;
    }
    std::string message;
    for (const std::string& file : files)
        message += file + "\n";
    // The newlines count too, as the receiver applies the same limit to the raw bytes and would
    // drop a longer message unanswered.
    if (message.size() > kInstanceMessageBytes) {
        if (why)
            *why = "the documents' names are longer than a message may be";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (why)
            *why = std::strerror(errno);
        return false;
    }
    std::string answer;
    // The steps run in this order and stop at the first failure. Shutting down only the sending
    // side gives the listener its end of message while the answer can still come back; timeoutMs
    // bounds just the wait for that answer.
    const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       writeAll(fd, message.data(), message.size()) && ::shutdown(fd, SHUT_WR) == 0 &&
                       readAll(fd, answer, 64, timeoutMs) && answer == kTaken;
    if (!taken && why)
        *why = "the window program at " + socketPath + " did not take the documents";
    ::close(fd);
    return taken;
}

}  // namespace platform
