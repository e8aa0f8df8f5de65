#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A PostgreSQL protocol proxy for tests and benchmarks: it listens on a Unix
// socket of its own and passes every connection on to the server's socket,
// byte for byte, while it
//   - counts, per client connection, the messages the client sends and the
//     round trips it makes (the client sends, then waits for the server's
//     ReadyForQuery: however many statements a pipeline carries and however
//     many ReadyForQuery come back, it is one round trip until the client
//     sends again; see SetSettle), and logs the Query, Parse, Bind, Execute and Sync
//     messages with their text;
//   - can hold every answer of the server back for a delay (a slow network);
//   - can cut a connection when a statement's text matches a pattern, either
//     before the message goes on (the server never sees it) or right after
//     (the server has it, the client never gets the answer).
// It runs on a thread of its own, so a test can drive the client on its own
// thread; the counters are read under a lock. Connect with libpq's
// "host=<Directory()> port=<Port()>". Answering SSL and GSS requests "no" is
// all it does of the protocol's start.
class WireProxy {
public:
    struct Message {
        char type;        // the protocol's letter: 'Q', 'P', 'B', 'E' or 'S'
        std::string name; // Parse: the statement's name; Bind, Execute: the portal's
        std::string text; // Query, Parse: the statement's text; Bind: the statement's name
    };
    // One client connection as the proxy saw it.
    struct Connection {
        int id = 0; // in the order the connections came
        bool open = true;
        int roundTrips = 0; // not counting the connection's start (login)
        int messages = 0;   // every message the client sent after its start
        // How long the server had work of the client's in hand: from a
        // message that found it idle to the ReadyForQuery that left it idle
        // again (the server's side of the round trips, without the delay).
        std::chrono::microseconds serverTime{0};
        std::vector<Message> log; // Query, Parse, Bind, Execute and Sync, in order
        int count(char type) const;
    };
    enum class Cut { Before, After };

    // `upstreamSocket`: the server's socket file (".../.s.PGSQL.5432").
    // `directory`: where the proxy's own socket (".s.PGSQL.<port>") is made.
    WireProxy(std::string upstreamSocket, std::string directory, int port);
    ~WireProxy(); // stops
    WireProxy(const WireProxy &) = delete;
    WireProxy &operator=(const WireProxy &) = delete;

    // The test cluster's socket under $PGHOST/$PGPORT, the proxy's socket in
    // `directory` with port `port`.
    static std::unique_ptr<WireProxy> InFrontOfEnvironment(const std::string &directory, int port);

    void Start(); // raises std::runtime_error when the socket cannot be made
    void Stop();  // closes every connection

    const std::string &Directory() const;
    int Port() const;
    std::string ConnInfo() const; // "host=... port=..."

    // Every answer of the server reaches the client this much later.
    void SetDelay(std::chrono::milliseconds delay);
    // An answer goes on only once the client has sent nothing for this long
    // (default 2 ms): a client that sends its pipeline's statements one flush
    // at a time has them all out by then, so that its round trip is counted
    // once however fast the server answers. 0 for a bench that times.
    void SetSettle(std::chrono::milliseconds settle);
    // The next client message (Query or Parse) whose text contains `text`,
    // compared without regard to case, cuts its connection: `Before` the
    // message goes on, or `After` it went on (a Parse: after the Sync that
    // ends its statement, so that the server runs it). Once.
    void CutAt(const std::string &text, Cut when);
    bool CutDone() const; // the cut armed last has happened
    // While refusing, a new connection is closed as it comes (a server that
    // is down); those already made go on.
    void SetRefusing(bool refusing);

    std::vector<Connection> Connections() const; // a copy
    // Every connection's counts added up, their logs one after the other (id 0).
    Connection Total() const;
    void Reset(); // forgets what was counted and logged (connections stay)
    // One line per connection (round trips, messages by kind, server time) and its log.
    std::string Report() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
