// Golden bytes of the control, connection, test and byte-message schemas.
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/ConnectionInfo.pb.h"
#include "abi/schema/ConnectionInfoQuery.pb.h"
#include "abi/schema/ConnectionStatusSignal.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/TestPackage.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Each golden case's bytes are written by encoding and must also decode back. The signal is field
// 1 as a varint: 08 0A carries the value 10 for CONNECT, and ACCEPT, REJECT, CLIENT_READY and
// FINALIZE follow as 20, 30, 40 and 50 (14, 1E, 28, 32).
INSTANTIATE_TEST_SUITE_P(
    SessionControlSignal, GoldenBytesTest,
    Values(golden<proto_SessionControlSignal>(
               "Connect",
               [](auto& m) {
                   m.set_signal(proto_SessionControlSignal::CONNECT);
                   // connectionName is field 2 with a length prefix: 12 = (2 << 3) | 2, then 03
                   // and the three bytes 61 62 63.
                   m.set_connectionname("abc");
                   // handshakeVersions is field 10 and is written packed: tag 52 = (10 << 3) | 2,
                   // length 01, then the single varint 01.
                   m.add_handshakeversions(1);
               },
               "08 0A 12 03 61 62 63 52 01 01"),
           alsoDecodes<proto_SessionControlSignal>(
               "ConnectWithUnpackedVersions",
               [](auto& m) {
                   // This case has the same content as Connect, but its input writes the version
                   // unpacked as 50 01, where 50 = (10 << 3) | 0 is a plain varint tag. It must
                   // still decode, and re-encoding gives the packed 52 01 01.
                   m.set_signal(proto_SessionControlSignal::CONNECT);
                   m.set_connectionname("abc");
                   m.add_handshakeversions(1);
               },
               "08 0A 12 03 61 62 63 50 01", "08 0A 12 03 61 62 63 52 01 01"),
           golden<proto_SessionControlSignal>(
               "Accept",
               [](auto& m) {
                   // The field numbers are connectionId 3 (1A), endpointUuid 4 (22), endpointInUri
                   // 5 (2A), endpointOutUri 6 (32) and endpointAbiVersion 11 (5A). Each is one
                   // length-prefixed string, and the quoted '1.1.0' supplies the five bytes
                   // counted by 05.
                   m.set_signal(proto_SessionControlSignal::ACCEPT);
                   m.set_connectionid("i");
                   m.set_endpointuuid("u");
                   m.set_endpointinuri("p");
                   m.set_endpointouturi("q");
                   m.set_endpointabiversion("1.1.0");
               },
               "08 14 1A 01 69 22 01 75 2A 01 70 32 01 71 5A 05 '1.1.0'"),
           golden<proto_SessionControlSignal>(
               "RejectWithReason",
               [](auto& m) {
                   // reasonForRejection is field 8: 42 = (8 << 3) | 2, followed by the two bytes
                   // of "no" (6E 6F).
                   m.set_signal(proto_SessionControlSignal::REJECT);
                   m.set_reasonforrejection("no");
               },
               "08 1E 42 02 6E 6F"),
           golden<proto_SessionControlSignal>(
               "ClientReadyWithTwoVersions",
               [](auto& m) {
                   // Both versions share one packed run, 52 02 01 02, with a single tag and length
                   // 2, rather than one tag per element.
                   m.set_signal(proto_SessionControlSignal::CLIENT_READY);
                   m.add_handshakeversions(1);
                   m.add_handshakeversions(2);
               },
               "08 28 52 02 01 02"),
           golden<proto_SessionControlSignal>(
               "Finalize", [](auto& m) { m.set_signal(proto_SessionControlSignal::FINALIZE); }, "08 32")),
    CaseName());

// When the signal is left at its default, nothing is written, so the Unknown case encodes to no
// bytes and an empty input decodes to it. The other signals are 10, 20, 30 and 40 in field 1.
INSTANTIATE_TEST_SUITE_P(
    ModuleControlSignal, GoldenBytesTest,
    Values(golden<proto_ModuleControlSignal>("Unknown", {}, ""),
           golden<proto_ModuleControlSignal>(
               "Ready", [](auto& m) { m.set_signal(proto_ModuleControlSignal::READY); }, "08 0A"),
           golden<proto_ModuleControlSignal>(
               "Stop", [](auto& m) { m.set_signal(proto_ModuleControlSignal::STOP); }, "08 14"),
           golden<proto_ModuleControlSignal>(
               "Wake", [](auto& m) { m.set_signal(proto_ModuleControlSignal::WAKE); }, "08 1E"),
           golden<proto_ModuleControlSignal>(
               "Sleep", [](auto& m) { m.set_signal(proto_ModuleControlSignal::SLEEP); }, "08 28")),
    CaseName());

// The connection status is field 1, with DISCONNECTED 2 (08 02) and CONNECTED 1 (08 01). The id is
// field 2. InvalidWithId sets only the id, so its encoding holds only 12 01 78.
INSTANTIATE_TEST_SUITE_P(
    ConnectionStatusSignal, GoldenBytesTest,
    Values(golden<proto_ConnectionStatusSignal>(
               "DisconnectedWithoutId",
               [](auto& m) { m.set_connectionstatus(proto_ConnectionStatusSignal::DISCONNECTED); }, "08 02"),
           golden<proto_ConnectionStatusSignal>(
               "ConnectedWithId",
               [](auto& m) {
                   m.set_connectionstatus(proto_ConnectionStatusSignal::CONNECTED);
                   m.set_id("x");
               },
               "08 01 12 01 78"),
           golden<proto_ConnectionStatusSignal>(
               "InvalidWithId", [](auto& m) { m.set_id("x"); }, "12 01 78")),
    CaseName());

// requestedConnectionInfo is field 1 (0A), so "n_u" becomes 0A 03 6E 5F 75. An untouched query
// encodes to nothing.
INSTANTIATE_TEST_SUITE_P(ConnectionInfoQuery, GoldenBytesTest,
                         Values(golden<proto_ConnectionInfoQuery>("Empty", {}, ""),
                                golden<proto_ConnectionInfoQuery>(
                                    "NameAndUuid", [](auto& m) { m.set_requestedconnectioninfo("n_u"); },
                                    "0A 03 6E 5F 75")),
                         CaseName());

// connectionType is field 1, with MODULE 2 and CLIENT 1. connectionId is field 2 (12).
INSTANTIATE_TEST_SUITE_P(
    ConnectionInfo, GoldenBytesTest,
    Values(golden<proto_ConnectionInfo>(
               "ModuleWithId",
               [](auto& m) {
                   m.set_connectiontype(proto_ConnectionInfo::MODULE);
                   m.set_connectionid("c");
               },
               "08 02 12 01 63"),
           golden<proto_ConnectionInfo>(
               "Client", [](auto& m) { m.set_connectiontype(proto_ConnectionInfo::CLIENT); }, "08 01")),
    CaseName());

// collection is field 1 and is written packed. 300 needs two varint bytes: its low seven bits 0x2C
// with the continuation bit give AC, and 300 >> 7 = 2 gives 02. The run length is therefore 03,
// one byte for 1 and two for 300.
INSTANTIATE_TEST_SUITE_P(TestPackage, GoldenBytesTest,
                         Values(golden<proto_TestPackage>("EmptyCollection", {}, ""),
                                golden<proto_TestPackage>(
                                    "Packed",
                                    [](auto& m) {
                                        m.add_collection(1);
                                        m.add_collection(300);
                                    },
                                    "0A 03 01 AC 02"),
                                alsoDecodes<proto_TestPackage>(
                                    "Unpacked",
                                    [](auto& m) {
                                        // Each element here has its own varint tag 08 = (1 << 3) |
                                        // 0. The decoder gathers them into one list, which
                                        // re-encodes as the single packed run.
                                        m.add_collection(1);
                                        m.add_collection(300);
                                    },
                                    "08 01 08 AC 02", "0A 03 01 AC 02"),
                                alsoDecodes<proto_TestPackage>(
                                    "PackedThenUnpacked",
                                    [](auto& m) {
                                        // A packed run 0A 01 01 followed by an unpacked 08 AC 02
                                        // decodes into one list [1, 300], because the decoder
                                        // appends both forms to the same field.
                                        m.add_collection(1);
                                        m.add_collection(300);
                                    },
                                    "0A 01 01 08 AC 02", "0A 03 01 AC 02")),
                         CaseName());

// id is field 1 (0A) and message is field 2 (12), both length-prefixed. A valid two-byte UTF-8
// sequence in message passes unchanged, in contrast to the invalid bytes rejected elsewhere.
INSTANTIATE_TEST_SUITE_P(ByteMessage, GoldenBytesTest,
                         Values(golden<proto_ByteMessage>(
                                    "IdAndMessage",
                                    [](auto& m) {
                                        m.set_id("i");
                                        m.set_message("hi");
                                    },
                                    "0A 01 69 12 02 68 69"),
                                golden<proto_ByteMessage>(
                                    "Utf8Message", [](auto& m) { m.set_message("\xC3\xA9"); },
                                    "12 02 C3 A9")),
                         CaseName());

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
