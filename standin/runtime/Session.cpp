#include "standin/runtime/Session.h"

#include <optional>
#include <random>
#include <regex>
#include <string>

#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "standin/runtime/DataChannel.h"
#include "standin/runtime/Events.h"
#include "standin/runtime/WireFrame.h"

namespace Qelt::Senvara::Standin {
namespace {

using Abi::proto_SessionControlSignal;

// Message-type numbers written into and expected in the frame header: the session socket accepts
// only type 5, and type 6 is sent only for the ModuleSignal reply.
constexpr std::uint32_t sessionControlSignalType = 5;
constexpr std::uint32_t moduleControlSignalType = 6;
// What the client library sends: handshake version 1 and its ABI version 1.1.0.
constexpr std::uint32_t clientHandshakeVersion = 1;
const std::string clientAbiVersion = "1.1.0";
// Name of the data channel's identifier when the client gave no name of its own.
const std::string fallbackConnectionName = "standinClient";

// Builds a random version-4 UUID text: 32 hex digits with a dash before digits 8, 12, 16 and 20,
// giving 36 characters.
std::string newUuid() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string text;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        // Digit 12 is always '4' and digit 16 is 8 plus 0..3, so one of '8', '9', 'a' or 'b';
        // every other digit is uniform over 0..15.
        text += hex[i == 12 ? 4 : (i == 16 ? 8 + digit(generator) % 4 : digit(generator))];
    }
    return text;
}

// regex_match must cover the whole text, so nothing may come before "clientSession_" or after the
// UUID; hex letters may be in either case.
bool isSessionSender(const std::string& sender) {
    static const std::regex pattern(
        "clientSession_[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}");
    return std::regex_match(sender, pattern);
}

// Throws CheckFailed when a field the signal must leave unset carries text; the message names the
// signal, the field and the quoted value.
void expectEmpty(const std::string& signal, const std::string& field, const std::string& value) {
    if (!value.empty()) {
        throw CheckFailed(signal + ": " + field + " " + quoted(value) + " should be empty");
    }
}

// The two bound data sockets of one session and what ACCEPT tells the client about them.
struct DataSockets {
    DataSockets(zmq::context_t& context)
        : toClient(context, zmq::socket_type::pair), fromClient(context, zmq::socket_type::pair) {
        bindDataSocket(toClient);
        bindDataSocket(fromClient);
        inUri = "tcp://localhost:" + std::to_string(boundPort(toClient));
        outUri = "tcp://localhost:" + std::to_string(boundPort(fromClient));
    }
    zmq::socket_t toClient;    // the client's inbound endpoint
    zmq::socket_t fromClient;  // the client's outbound endpoint
    std::string inUri;
    std::string outUri;
};

// The referenced options, lifetime, context and socket must outlive run(); serveSession builds a
// new instance for each session, so the sender, connection id and UUID fixed during run() never
// leak into the next one.
class Handshake {
public:
    Handshake(const Options& options, const Lifetime& lifetime, zmq::context_t& context,
              zmq::socket_t& socket)
        : options_(options), lifetime_(lifetime), context_(context), socket_(socket) {}

    void run() {
        // Waits for CONNECT with a time-out of -1 ms; value() throws std::bad_optional_access if
        // receiveSignal still returns nothing.
        const proto_SessionControlSignal connect = receiveSignal(std::chrono::milliseconds(-1)).value();
        checkConnect(connect);
        printEvent("received CONNECT name=" + quoted(connect.connectionname()));
        // The client's name, or fallbackConnectionName when it sent none, plus "_" and a new UUID;
        // for example the name "cam" gives "cam_" followed by 36 UUID characters.
        connectionId_ =
            (connect.connectionname().empty() ? fallbackConnectionName : connect.connectionname()) + "_" +
            newUuid();
        // Data sockets are bound only when the reply will be ACCEPT, and before it is built, so
        // signalFrame can put their real URIs into it.
        if (options_.onConnect == HandshakeReply::Accept) {
            data_.emplace(context_);
        }
        // Any reply other than ACCEPT ends the handshake here; the client gets no further turn.
        if (!reply(options_.onConnect)) {
            return;
        }
        // The REP socket must receive before it can send again, so the next reply waits for
        // CLIENT_READY; silence for clientTimeoutMs ends the session with no reply.
        const auto clientReady = receiveSignal(std::chrono::milliseconds(options_.clientTimeoutMs));
        if (!clientReady) {
            printEvent("no CLIENT_READY");
            return;
        }
        checkClientReady(*clientReady);
        printEvent("received CLIENT_READY");
        // Any configured answer to CLIENT_READY other than Finalize is sent once and ends the
        // session.
        if (options_.onClientReady != HandshakeReply::Finalize) {
            reply(options_.onClientReady);
            return;
        }
        reply(HandshakeReply::Finalize);
        // data_ holds a value here, because reaching this line requires onConnect to be Accept,
        // which emplaced it.
        DataChannelServer(options_, lifetime_, data_->toClient, data_->fromClient, connectionId_).run();
    }

private:
    // Null when nothing arrived within the time-out.
    std::optional<proto_SessionControlSignal> receiveSignal(std::chrono::milliseconds timeout) {
        // Polls through lifetime_ rather than zmq directly; a result of 0 ready items means the
        // time-out passed.
        zmq_pollitem_t item{socket_.handle(), 0, ZMQ_POLLIN, 0};
        if (lifetime_.poll(&item, 1, timeout) == 0) {
            return std::nullopt;
        }
        zmq::message_t message;
        (void)socket_.recv(message);
        // sessionSender_ is empty for the first frame, so any sender passes decodeClientFrame; the
        // regex below then checks it, and it becomes the required sender for every later frame.
        const ReceivedFrame frame = decodeClientFrame(message.to_string(), sessionSender_);
        if (!isSessionSender(frame.sender)) {
            throw CheckFailed("session frame sender " + quoted(frame.sender) +
                              " is not \"clientSession_\" and a UUID");
        }
        // Stored before the type check, so a first frame of the wrong type still fixes the sender
        // before it throws.
        sessionSender_ = frame.sender;
        if (frame.messageType != sessionControlSignalType) {
            throw CheckFailed("frame of type " + std::to_string(frame.messageType) +
                              " on the session socket");
        }
        proto_SessionControlSignal signal;
        parseBody(frame, signal, "SessionControlSignal");
        return signal;
    }

    // CONNECT must carry exactly handshake version 1, the ABI version in clientAbiVersion, the
    // expected name when one is configured, and nothing in the fields that the server fills.
    void checkConnect(const proto_SessionControlSignal& signal) const {
        if (signal.signal() != proto_SessionControlSignal::CONNECT) {
            throw CheckFailed("first session signal is " + std::to_string(signal.signal()) + ", not CONNECT");
        }
        if (signal.handshakeversions_size() != 1 || signal.handshakeversions(0) != clientHandshakeVersion) {
            throw CheckFailed("CONNECT: handshake versions are not exactly {1}");
        }
        if (signal.endpointabiversion() != clientAbiVersion) {
            throw CheckFailed("CONNECT: ABI version " + quoted(signal.endpointabiversion()) + ", expected " +
                              quoted(clientAbiVersion));
        }
        if (options_.expectedClientName && signal.connectionname() != *options_.expectedClientName) {
            throw CheckFailed("CONNECT: connection name " + quoted(signal.connectionname()) + ", expected " +
                              quoted(*options_.expectedClientName));
        }
        expectEmpty("CONNECT", "connectionId", signal.connectionid());
        expectEmpty("CONNECT", "endpointUuid", signal.endpointuuid());
        expectEmpty("CONNECT", "endpointInUri", signal.endpointinuri());
        expectEmpty("CONNECT", "endpointOutUri", signal.endpointouturi());
        expectEmpty("CONNECT", "reasonForRejection", signal.reasonforrejection());
    }

    // CLIENT_READY must echo the endpoint UUID that ACCEPT sent and the client's ABI version, and
    // leave every other field, handshake versions included, empty.
    void checkClientReady(const proto_SessionControlSignal& signal) const {
        if (signal.signal() != proto_SessionControlSignal::CLIENT_READY) {
            throw CheckFailed("session signal " + std::to_string(signal.signal()) +
                              " where CLIENT_READY belongs");
        }
        if (signal.endpointuuid() != endpointUuid_) {
            throw CheckFailed("CLIENT_READY: endpoint UUID " + quoted(signal.endpointuuid()) +
                              ", ACCEPT gave " + quoted(endpointUuid_));
        }
        if (signal.endpointabiversion() != clientAbiVersion) {
            throw CheckFailed("CLIENT_READY: ABI version " + quoted(signal.endpointabiversion()) +
                              ", expected " + quoted(clientAbiVersion));
        }
        if (signal.handshakeversions_size() != 0) {
            throw CheckFailed("CLIENT_READY: handshake versions should be empty");
        }
        expectEmpty("CLIENT_READY", "connectionName", signal.connectionname());
        expectEmpty("CLIENT_READY", "connectionId", signal.connectionid());
        expectEmpty("CLIENT_READY", "endpointInUri", signal.endpointinuri());
        expectEmpty("CLIENT_READY", "endpointOutUri", signal.endpointouturi());
        expectEmpty("CLIENT_READY", "reasonForRejection", signal.reasonforrejection());
    }

    // Only ACCEPT and REJECT fill fields; FINALIZE carries the signal kind alone.
    std::string signalFrame(proto_SessionControlSignal::SessionSignal kind) {
        proto_SessionControlSignal signal;
        signal.set_signal(kind);
        if (kind == proto_SessionControlSignal::ACCEPT) {
            // Keeps the first UUID, so an ACCEPT sent again in answer to CLIENT_READY carries the
            // same UUID the client was given.
            endpointUuid_ = endpointUuid_.empty() ? newUuid() : endpointUuid_;
            signal.set_connectionid(connectionId_);
            signal.set_endpointuuid(endpointUuid_);
            signal.set_endpointinuri(data_ ? data_->inUri : "tcp://localhost:1");
            signal.set_endpointouturi(data_ ? data_->outUri : "tcp://localhost:1");
            // Without that option the ABI version field stays empty in ACCEPT.
            if (options_.abiVersion) {
                signal.set_endpointabiversion(*options_.abiVersion);
            }
        } else if (kind == proto_SessionControlSignal::REJECT) {
            signal.set_reasonforrejection(options_.reason);
        }
        // Control frames go out with header version "1.0.0", this handshake's server sender and an
        // empty sensor id.
        return encodeFrame({sessionControlSignalType, "1.0.0", serverSender_, ""}, signal);
    }

    // Sends the reply; false when it ends the handshake.
    bool reply(HandshakeReply kind) {
        // frame stays empty for Empty and Silent, so those cases send a zero-length message.
        std::string frame;
        std::string event;
        switch (kind) {
            case HandshakeReply::Accept:
                frame = signalFrame(proto_SessionControlSignal::ACCEPT);
                event = "sent ACCEPT";
                break;
            case HandshakeReply::Finalize:
                frame = signalFrame(proto_SessionControlSignal::FINALIZE);
                event = "sent FINALIZE";
                break;
            case HandshakeReply::Reject:
                frame = signalFrame(proto_SessionControlSignal::REJECT);
                event = "sent REJECT";
                break;
            case HandshakeReply::Empty:
                event = "sent empty frame";
                break;
            case HandshakeReply::ModuleSignal: {
                Abi::proto_ModuleControlSignal signal;
                signal.set_signal(Abi::proto_ModuleControlSignal::READY);
                frame = encodeFrame({moduleControlSignalType, "1.0.0", serverSender_, ""}, signal);
                event = "sent ModuleControlSignal";
                break;
            }
            case HandshakeReply::Silent:
                printEvent("silent");
                lifetime_.waitForEnd();
        }
        socket_.send(zmq::buffer(frame));
        printEvent(event);
        // True only after ACCEPT, the one reply after which run() waits for CLIENT_READY.
        return kind == HandshakeReply::Accept;
    }

    const Options& options_;
    const Lifetime& lifetime_;
    zmq::context_t& context_;
    zmq::socket_t& socket_;
    // Sender name on every frame this session sends: "serverSession_" plus a UUID made once per
    // Handshake.
    const std::string serverSender_ = "serverSession_" + newUuid();
    std::string sessionSender_;  // the client's session-channel sender, fixed by CONNECT
    std::string connectionId_;
    std::string endpointUuid_;
    // Engaged only when the CONNECT reply is ACCEPT; the sockets live as long as the Handshake, so
    // they outlast the data channel's run.
    std::optional<DataSockets> data_;
};

}  // namespace

int boundPort(const zmq::socket_t& socket) {
    const std::string endpoint = socket.get(zmq::sockopt::last_endpoint);
    return std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
}

void bindDataSocket(zmq::socket_t& socket) {
    // A linger of 200 ms limits how long closing the socket waits for unsent frames.
    socket.set(zmq::sockopt::linger, 200);
    // A deep send queue: with ZeroMQ's default of 1,000 frames a stream as fast as possible stalls on
    // the receiver's credit between bursts and shows the sender's pace rather than the receiver's.
    socket.set(zmq::sockopt::sndhwm, 100000);
    // The "*" port lets the kernel choose; boundPort reads the result back.
    socket.bind("tcp://127.0.0.1:*");
}

void serveSession(const Options& options, const Lifetime& lifetime, zmq::context_t& context,
                  zmq::socket_t& sessionSocket) {
    // A fresh Handshake per call, so nothing from an earlier session is carried into this one.
    Handshake(options, lifetime, context, sessionSocket).run();
    printEvent("session ended");
}

}  // namespace Qelt::Senvara::Standin
