// senvara-standin-runtime: the runtime's side of the protocol, for tests and benchmarks (see --help).

#include <zmq.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "standin/runtime/Events.h"
#include "standin/runtime/Lifetime.h"
#include "standin/runtime/Options.h"
#include "standin/runtime/RawStream.h"
#include "standin/runtime/Session.h"
#include "standin/runtime/WireFrame.h"

using namespace Qelt::Senvara::Standin;

namespace {

// Exit status 1 is for bad arguments or any other std::exception, 2 for a failed protocol check,
// and 3 when the lifetime ran out.
constexpr int exitUsage = 1;
constexpr int exitCheckFailed = 2;
constexpr int exitLifetimeReached = 3;

int serve(const Options& options, const Lifetime& lifetime) {
    zmq::context_t context(1);
    // A raw stream uses neither the session socket nor the handshake.
    if (options.rawStream) {
        serveRawStream(options, lifetime, context);
        return 0;
    }
    zmq::socket_t sessionSocket(context, zmq::socket_type::rep);
    // A last reply (REJECT, FINALIZE...) still reaches the client when the program ends right after it.
    sessionSocket.set(zmq::sockopt::linger, 1000);
    // Loopback only: the runtime serves clients on the same machine.
    sessionSocket.bind("tcp://127.0.0.1:" +
                       (options.port == 0 ? std::string("*") : std::to_string(options.port)));
    // Prints the port actually bound, which is the kernel's choice when port 0 asked for "*".
    printEvent("listening on port " + std::to_string(boundPort(sessionSocket)));
    // Sessions are served one after another on the same REP socket; an exception from any of them
    // ends the rest.
    for (int session = 0; session < options.sessions; ++session) {
        serveSession(options, lifetime, context, sessionSocket);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // argv[0], the program name, is left out of the parsed arguments.
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "senvara-standin-runtime: " << error.what() << '\n';
        return exitUsage;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    Lifetime::installSignalHandlers();
    const Lifetime lifetime{std::chrono::milliseconds(options.lifetimeMs)};
    try {
        return serve(options, lifetime);
    } catch (const CheckFailed& failure) {
        std::cerr << "check failed: " << failure.what() << std::endl;
        return exitCheckFailed;
    } catch (const StopRequested&) {
        std::cerr << "stopped" << std::endl;
        return 0;
    } catch (const LifetimeReached&) {
        std::cerr << "lifetime of " << options.lifetimeMs << " ms reached" << std::endl;
        return exitLifetimeReached;
    } catch (const std::exception& error) {
        std::cerr << "senvara-standin-runtime: " << error.what() << std::endl;
        return exitUsage;
    }
}
