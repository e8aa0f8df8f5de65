/*
 * Implements the proxy declared in WireProxy.h: a listening Unix socket and a wake pipe are served
 * by one thread that polls every client and server socket pair. Client bytes are split into whole
 * protocol messages, then counted, logged and checked against the armed cut under the mutex before
 * they are forwarded. Server bytes are grouped into whole messages and queued with a release time.
 * They are flushed once that time has passed and the client has been quiet for the settling time.
 * The public setters and readers reach the thread's data only through the mutex, and Stop wakes
 * the thread through the pipe before it closes descriptors.
 */
#include "WireProxy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Request codes of the untyped packets a client may open with.
constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;

// Reads a big-endian unsigned 32-bit value at `at`; the caller must have checked that four bytes
// are there, e.g. bytes 00 00 00 0E give 14.
uint32_t int32At(const std::string &b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8
           | uint32_t(uint8_t(b[at + 3]));
}

// The zero-terminated string at `at` of a message body; `at` moves past it.
std::string cString(const std::string &body, size_t &at)
{
    // With no terminator the rest of the body is taken and `at` lands on its end. For example,
    // "ab\0cd" from 0 gives "ab" with `at` 3, and a second call gives "cd" with `at` 5.
    const size_t end = body.find('\0', at);
    std::string s = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? body.size() : end + 1;
    return s;
}

// Loops until every byte is sent and retries on EINTR; MSG_NOSIGNAL turns a vanished peer into a
// false result instead of a SIGPIPE. A zero-byte send also counts as failure.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

sockaddr_un addressOf(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // `>=` leaves room for the terminator that memcpy copies with the path.
    if (path.size() >= sizeof a.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

} // namespace

int WireProxy::Connection::count(char type) const
{
    // Counts only logged messages, so it reports just the five kinds that clientMessage logs.
    return int(std::count_if(log.begin(), log.end(), [type](const Message &m) { return m.type == type; }));
}

struct WireProxy::State {
    std::string upstream, directory;
    int port;
    std::string socketPath;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;

    mutable std::mutex mutex; // guards what follows and the connections' records
    std::chrono::milliseconds delay{0};
    std::string cutText;
    Cut cutWhen = Cut::Before;
    bool cutArmed = false;
    bool cutDone = false;
    bool refusing = false;
    std::vector<Connection> connections;

    std::chrono::milliseconds settle{2};
    // A chunk of whole server messages, with the earliest time it may go to the client.
    struct Held {
        Clock::time_point at;
        std::string bytes;
        bool ready = false; // holds a ReadyForQuery
    };
    // One client and its server connection.
    struct Pair {
        int client = -1, server = -1;
        size_t record = 0;           // index into connections
        bool typed = false;          // the client's start packet has gone
        bool loggedIn = false;       // the first ReadyForQuery came
        bool waiting = false;        // the client sent since the last ReadyForQuery
        bool cutAtSync = false;      // a cut armed After a Parse: at its Sync
        int unanswered = 0;          // Query and Sync messages the server has not answered yet
        Clock::time_point busySince; // when the server last went from idle to busy
        Clock::time_point lastFromClient;
        std::string fromClient, fromServer;
        std::deque<Held> held; // answers kept back for the delay
    };
    std::map<int, Pair> pairs; // by client socket; only the proxy's thread touches it

    void run();
    void accept();
    void close(Pair &p);
    bool clientData(Pair &p); // false: the pair is done
    bool serverData(Pair &p);
    bool flushHeld(Pair &p, Clock::time_point now);
    // Handles one whole message of the client; false: cut (or lost).
    bool clientMessage(Pair &p, const std::string &message);
};

WireProxy::WireProxy(std::string upstreamSocket, std::string directory, int port) : state_(std::make_unique<State>())
{
    state_->upstream = std::move(upstreamSocket);
    state_->directory = std::move(directory);
    state_->port = port;
    // Named as libpq names a server socket, so "host=<directory> port=<port>" finds the proxy.
    state_->socketPath = state_->directory + "/.s.PGSQL." + std::to_string(port);
}

WireProxy::~WireProxy() { Stop(); }

std::unique_ptr<WireProxy> WireProxy::InFrontOfEnvironment(const std::string &directory, int port)
{
    const char *host = std::getenv("PGHOST");
    const char *serverPort = std::getenv("PGPORT");
    // Falls back to the common default directory and 5432 when a variable is unset or empty.
    const std::string upstream = std::string(host && *host ? host : "/var/run/postgresql") + "/.s.PGSQL."
                                 + (serverPort && *serverPort ? serverPort : "5432");
    return std::make_unique<WireProxy>(upstream, directory, port);
}

const std::string &WireProxy::Directory() const { return state_->directory; }
int WireProxy::Port() const { return state_->port; }
std::string WireProxy::ConnInfo() const
{
    return "host=" + state_->directory + " port=" + std::to_string(state_->port);
}

void WireProxy::Start()
{
    State &s = *state_;
    // A second Start while listening does nothing.
    if (s.listener >= 0)
        return;
    ::unlink(s.socketPath.c_str());
    s.listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = addressOf(s.socketPath);
    if (s.listener < 0 || ::bind(s.listener, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0
        || ::listen(s.listener, 64) != 0 || ::pipe2(s.wake, O_CLOEXEC) != 0) {
        // errno is taken before Stop, whose own calls may change it; Stop then closes whatever was
        // opened.
        const std::string why = std::strerror(errno);
        Stop();
        throw std::runtime_error("wire proxy cannot listen on " + s.socketPath + ": " + why);
    }
    // The thread holds State by reference, which stays valid because the destructor stops and
    // joins it first.
    s.thread = std::thread([&s] { s.run(); });
}

void WireProxy::Stop()
{
    State &s = *state_;
    if (s.thread.joinable()) {
        // Any byte on the pipe wakes poll; run sees fds[0] set and closes every pair on its way
        // out.
        const char stop = 'x';
        (void)!::write(s.wake[1], &stop, 1);
        s.thread.join();
    }
    for (int *fd : {&s.listener, &s.wake[0], &s.wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    ::unlink(s.socketPath.c_str());
}

void WireProxy::SetDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(state_->mutex);
    state_->delay = delay;
}

void WireProxy::CutAt(const std::string &text, Cut when)
{
    std::lock_guard lock(state_->mutex);
    state_->cutText = lower(text);
    state_->cutWhen = when;
    state_->cutArmed = true;
    state_->cutDone = false;
}

void WireProxy::SetSettle(std::chrono::milliseconds settle)
{
    std::lock_guard lock(state_->mutex);
    state_->settle = settle;
}

void WireProxy::SetRefusing(bool refusing)
{
    std::lock_guard lock(state_->mutex);
    state_->refusing = refusing;
}

bool WireProxy::CutDone() const
{
    std::lock_guard lock(state_->mutex);
    return state_->cutDone;
}

std::vector<WireProxy::Connection> WireProxy::Connections() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

WireProxy::Connection WireProxy::Total() const
{
    // Starts from a default Connection, so the total carries id 0 and open true.
    Connection total;
    for (const Connection &c : Connections()) {
        total.roundTrips += c.roundTrips;
        total.messages += c.messages;
        total.serverTime += c.serverTime;
        total.log.insert(total.log.end(), c.log.begin(), c.log.end());
    }
    return total;
}

void WireProxy::Reset()
{
    std::lock_guard lock(state_->mutex);
    // Keeps id and open, so Report still lists each connection.
    for (Connection &c : state_->connections) {
        c.roundTrips = 0;
        c.messages = 0;
        c.serverTime = {};
        c.log.clear();
    }
}

std::string WireProxy::Report() const
{
    std::ostringstream out;
    for (const Connection &c : Connections()) {
        out << "connection " << c.id << (c.open ? "" : " (closed)") << ": " << c.roundTrips << " round trips, "
            << c.messages << " messages (Q " << c.count('Q') << ", P " << c.count('P') << ", B " << c.count('B')
            << ", E " << c.count('E') << ", S " << c.count('S') << "), server " << double(c.serverTime.count()) / 1000.0
            << " ms\n";
        for (const Message &m : c.log) {
            out << "  " << m.type;
            if (!m.name.empty())
                out << " [" << m.name << "]";
            if (!m.text.empty())
                out << " " << m.text;
            out << "\n";
        }
    }
    return out.str();
}

void WireProxy::State::run()
{
    for (;;) {
        // Rebuilt on every pass: wake, listener, then for each pair its client at an even index
        // and its server right after.
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        for (auto &[fd, p] : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
            if (!p.held.empty()) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::max(p.held.front().at, p.lastFromClient + settle) - now);
                const int ms = int(std::max<long long>(0, wait.count()) + 1);
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN)
            accept();
        std::vector<int> done;
        for (size_t i = 2; i < fds.size(); i += 2) {
            // Pairs are looked up by client socket, since accept may have added new ones that are
            // not in this pass's list.
            auto it = pairs.find(fds[i].fd);
            if (it == pairs.end())
                continue;
            Pair &p = it->second;
            bool alive = true;
            if (fds[i].revents)
                alive = clientData(p);
            if (alive && fds[i + 1].revents)
                alive = serverData(p);
            // Runs on every pass, not only on input, so a timeout alone can release held answers.
            if (alive)
                alive = flushHeld(p, Clock::now());
            if (!alive)
                done.push_back(p.client);
        }
        // Erasure waits until the scan is over, so the map is not changed while it is being
        // walked.
        for (int fd : done) {
            close(pairs.at(fd));
            pairs.erase(fd);
        }
    }
    for (auto &[fd, p] : pairs)
        close(p);
    pairs.clear();
}

void WireProxy::State::accept()
{
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    {
        std::lock_guard lock(mutex);
        // The connection is closed only after accept4, so the client sees a connect that succeeds
        // and then ends.
        if (refusing) {
            ::close(client);
            return;
        }
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = addressOf(upstream);
    // If the server cannot be reached, the client is closed and no Connection record is made.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    Pair p;
    p.client = client;
    p.server = server;
    {
        std::lock_guard lock(mutex);
        p.record = connections.size();
        Connection c;
        // Ids start at 1 and follow the order of the records.
        c.id = int(connections.size()) + 1;
        connections.push_back(c);
    }
    pairs.emplace(client, std::move(p));
}

void WireProxy::State::close(Pair &p)
{
    {
        std::lock_guard lock(mutex); // marked first: the client learns of the end from the close
        connections[p.record].open = false;
    }
    ::close(p.client);
    // The server gets the end after all it was sent and may still answer
    // into the void: it runs what reached it, as a server does whose client
    // went away once its messages were out (closed at once, its answers
    // would fail and end the session first).
    ::shutdown(p.server, SHUT_WR);
    char buf[4096];
    pollfd f{p.server, POLLIN, 0};
    // Drains until the server closes or stays silent for 2 s; this runs on the proxy's thread, so
    // every other pair waits meanwhile.
    while (::poll(&f, 1, 2000) > 0 && ::recv(p.server, buf, sizeof buf, 0) > 0) {
    }
    ::close(p.server);
}

bool WireProxy::State::clientData(Pair &p)
{
    char buf[65536];
    // One recv per poll event; the loop below then takes every whole message already buffered.
    const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    p.lastFromClient = Clock::now();
    p.fromClient.append(buf, size_t(n));
    for (;;) {
        if (!p.typed) {
            // The start packet, or an encryption request: untyped, length first.
            if (p.fromClient.size() < 8)
                return true;
            // Untyped packets give their length first, counting itself. An SSLRequest is 8 bytes
            // with code 80877103: it is answered 'N' and dropped, and the client's next packet is
            // its start packet, which goes to the server and sets `typed`.
            const uint32_t length = int32At(p.fromClient, 0);
            if (p.fromClient.size() < length)
                return true;
            const uint32_t code = int32At(p.fromClient, 4);
            if (code == kSslRequest || code == kGssRequest) {
                if (!writeAll(p.client, "N", 1))
                    return false;
            } else {
                if (!writeAll(p.server, p.fromClient.data(), length))
                    return false;
                p.typed = true;
            }
            p.fromClient.erase(0, length);
            continue;
        }
        if (p.fromClient.size() < 5)
            return true;
        // A typed message is one type byte plus a length that counts itself but not the type, e.g.
        // 'Q' with length 13 spans 14 bytes.
        const size_t length = 1 + int32At(p.fromClient, 1);
        if (p.fromClient.size() < length)
            return true;
        const std::string message = p.fromClient.substr(0, length);
        p.fromClient.erase(0, length);
        if (!clientMessage(p, message))
            return false;
    }
}

bool WireProxy::State::clientMessage(Pair &p, const std::string &message)
{
    const char type = message[0];
    // Before the first ReadyForQuery, authentication messages pass through uncounted and unlogged.
    if (p.loggedIn) {
        const std::string body = message.substr(5);
        Message m{type, {}, {}};
        size_t at = 0;
        switch (type) {
        case 'Q':
            m.text = cString(body, at);
            break;
        case 'P':
            m.name = cString(body, at);
            m.text = cString(body, at);
            break;
        // For Bind, the portal name goes to `name` and the statement's name to `text`.
        case 'B':
            m.name = cString(body, at);
            m.text = cString(body, at);
            break;
        case 'E':
            m.name = cString(body, at);
            break;
        default:
            break;
        }
        bool cutBefore = false, cutAfter = false;
        {
            std::lock_guard lock(mutex);
            Connection &c = connections[p.record];
            // Every message after login is counted, but only the five kinds below are logged.
            ++c.messages;
            if (type == 'Q' || type == 'P' || type == 'B' || type == 'E' || type == 'S')
                c.log.push_back(m);
            // Only Query and Parse text is matched, in lower case. Clearing cutArmed makes the cut
            // happen once. `After` on a Query closes right after forwarding it; on a Parse it
            // waits for the next Sync.
            if (cutArmed && (type == 'Q' || type == 'P') && lower(m.text).find(cutText) != std::string::npos) {
                cutArmed = false;
                cutDone = true;
                if (cutWhen == Cut::Before)
                    cutBefore = true;
                else if (type == 'Q')
                    cutAfter = true;
                else
                    p.cutAtSync = true;
            }
        }
        if (cutBefore)
            return false;
        if (p.cutAtSync && type == 'S')
            cutAfter = true;
        // A Terminate does not make the client wait for an answer.
        if (type != 'X')
            p.waiting = true;
        // Only the message that finds the server idle starts the clock, e.g. a pipeline of two
        // Syncs sets busySince at the first and leaves unanswered at 2.
        if ((type == 'Q' || type == 'S') && p.unanswered++ == 0)
            p.busySince = Clock::now();
        if (!writeAll(p.server, message.data(), message.size()))
            return false;
        // False after a successful write closes the pair: the server has the message, and the
        // client never gets its answer.
        return !cutAfter;
    }
    return writeAll(p.server, message.data(), message.size());
}

bool WireProxy::State::serverData(Pair &p)
{
    char buf[65536];
    const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
    // On the server's end, what was held and any partial tail go at once, ignoring the delay.
    if (n <= 0) {
        // The server ended the connection: its last words go on at once.
        for (const Held &h : p.held)
            writeAll(p.client, h.bytes.data(), h.bytes.size());
        writeAll(p.client, p.fromServer.data(), p.fromServer.size());
        return false;
    }
    p.fromServer.append(buf, size_t(n));
    // Only whole messages go on, so that a ReadyForQuery is seen when it comes.
    size_t whole = 0;
    bool ready = false;
    // `whole` is the length of the complete prefix, and a trailing partial message stays buffered
    // for the next read.
    while (p.fromServer.size() >= whole + 5) {
        const size_t length = 1 + int32At(p.fromServer, whole + 1);
        if (p.fromServer.size() < whole + length)
            break;
        if (p.fromServer[whole] == 'Z') {
            ready = true;
            // Time is added only when the last outstanding Query or Sync is answered. The login's
            // ReadyForQuery comes while loggedIn is false and is not timed.
            if (p.loggedIn && p.unanswered > 0 && --p.unanswered == 0) {
                std::lock_guard lock(mutex);
                connections[p.record].serverTime += std::chrono::duration_cast<std::chrono::microseconds>(
                    Clock::now() - p.busySince);
            }
            p.loggedIn = true;
        }
        whole += length;
    }
    if (whole == 0)
        return true;
    std::chrono::milliseconds held;
    {
        std::lock_guard lock(mutex);
        held = delay;
    }
    // `ready` marks a chunk that holds at least one ReadyForQuery; the delay is read under the
    // lock for each chunk.
    p.held.push_back({Clock::now() + held, p.fromServer.substr(0, whole), ready});
    p.fromServer.erase(0, whole);
    return true;
}

bool WireProxy::State::flushHeld(Pair &p, Clock::time_point now)
{
    // An answer waits until the client has been quiet for the settling time:
    // a client that goes on sending without waiting (a pipeline) has sent it
    // all by then, so that the round trip is counted once.
    std::chrono::milliseconds quiet;
    {
        std::lock_guard lock(mutex);
        quiet = settle;
    }
    // Chunks leave strictly in order, and the first one not yet due holds back those behind it.
    while (!p.held.empty() && p.held.front().at <= now && p.lastFromClient + quiet <= now) {
        // Counted before it goes: the client may read the counters as soon as it has it.
        if (p.held.front().ready && p.waiting) {
            std::lock_guard lock(mutex);
            ++connections[p.record].roundTrips;
        }
        if (p.held.front().ready)
            p.waiting = false;
        if (!writeAll(p.client, p.held.front().bytes.data(), p.held.front().bytes.size()))
            return false;
        p.held.pop_front();
    }
    return true;
}
