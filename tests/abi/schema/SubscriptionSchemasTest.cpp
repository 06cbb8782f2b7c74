// Golden bytes of the subscription and data-vault schemas.
#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionAuth.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Shared by the single-subscription case and the list case, so the list's element is exactly the
// standalone encoding behind a 0A 09 header, 9 being 2 bytes of type plus 2 of tag and length plus
// 5 of text.
void fillCognitiveLoadSubscription(proto_Subscription& subscription) {
    subscription.set_messagetype(21);
    subscription.set_versionsemantic("1.1.0");
}

// Tags follow protobuf's (field << 3) | wire type: 08 is field 1 as a varint, so 15 is 21, and 22
// is field 4 length-delimited with length 05. Fields left at their defaults are not written, which
// is why an empty list is an empty body while an added but empty element still writes 0A 00.
INSTANTIATE_TEST_SUITE_P(
    Subscription, GoldenBytesTest,
    Values(golden<proto_Subscription>("CognitiveLoadFromVersion", fillCognitiveLoadSubscription,
                                      "08 15 22 05 '1.1.0'"),
           golden<proto_Subscription>(
               "SensorInfoAndSender",
               [](auto& m) {
                   // The nested message is written as 12 03 around its own three bytes 12 01 4C,
                   // location being field 2 inside it; sender is field 3, giving 1A 01 73.
                   m.set_messagetype(3);
                   m.mutable_sensorinfo()->set_location("L");
                   m.set_sender("s");
               },
               "08 03 12 03 12 01 4C 1A 01 73"),
           golden<proto_SubscriptionList>("EmptyList", {}, ""),
           golden<proto_SubscriptionList>(
               "OneDefaultSubscription", [](auto& m) { m.add_subscriptions(); }, "0A 00"),
           golden<proto_SubscriptionList>(
               "OneSubscription", [](auto& m) { fillCognitiveLoadSubscription(*m.add_subscriptions()); },
               "0A 09 08 15 22 05 '1.1.0'"),
           golden<proto_SubscriptionList>(
               "TwoSubscriptionsInOrder",
               [](auto& m) {
                   // Repeated elements keep insertion order, each as its own 0A record; swapping
                   // these two would swap 03 and 09 in the bytes.
                   m.add_subscriptions()->set_messagetype(3);
                   m.add_subscriptions()->set_messagetype(9);
               },
               "0A 02 08 03 0A 02 08 09")),
    CaseName());

INSTANTIATE_TEST_SUITE_P(SubscriptionResult, GoldenBytesTest,
                         Values(golden<proto_SubscriptionResult>(
                                    "Approved",
                                    [](auto& m) {
                                        // These rows pin the enum numbers on the wire: APPROVED 3,
                                        // SUCCESS_NO_ERROR 1, REJECTED 1,
                                        // SPECIFIED_VERSION_NOT_AVAILABLE_ERROR 4,
                                        // REJECTED_BY_USER_ERROR 3 and PENDING 2, so renumbering
                                        // any of them breaks these rows.
                                        m.set_result(proto_SubscriptionResult::APPROVED);
                                        m.set_error(proto_SubscriptionResult::SUCCESS_NO_ERROR);
                                        // The subscription is field 3 holding only type 21, giving
                                        // 1A 02 08 15; the next case shows that a subscription set
                                        // but left empty still writes 1A 00.
                                        m.mutable_subscription()->set_messagetype(21);
                                    },
                                    "08 03 10 01 1A 02 08 15"),
                                golden<proto_SubscriptionResult>(
                                    "EmptySubscription", [](auto& m) { m.mutable_subscription(); }, "1A 00"),
                                golden<proto_SubscriptionResult>(
                                    "RejectedForVersion",
                                    [](auto& m) {
                                        m.set_result(proto_SubscriptionResult::REJECTED);
                                        m.set_error(
                                            proto_SubscriptionResult::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR);
                                    },
                                    "08 01 10 04"),
                                golden<proto_SubscriptionResultList>("EmptyList", {}, ""),
                                golden<proto_SubscriptionResultList>(
                                    "TwoResultsInOrder",
                                    [](auto& m) {
                                        // The second element sets only its result, so its error
                                        // stays at the default and it encodes in two bytes, 08 02.
                                        auto* rejected = m.add_subscriptionresults();
                                        rejected->set_result(proto_SubscriptionResult::REJECTED);
                                        rejected->set_error(proto_SubscriptionResult::REJECTED_BY_USER_ERROR);
                                        m.add_subscriptionresults()->set_result(
                                            proto_SubscriptionResult::PENDING);
                                    },
                                    "0A 04 08 01 10 03 0A 02 08 02")),
                         CaseName());

// Status and type are fields 6 and 7, hence tags 0x30 and 0x38; status reuses the
// SubscriptionResult enum, with APPROVED again 3, and AUTH_RESPONSE is 2.
INSTANTIATE_TEST_SUITE_P(SubscriptionAuth, GoldenBytesTest,
                         Values(golden<proto_SubscriptionAuth>(
                                    "StatusAndType",
                                    [](auto& m) {
                                        m.set_status(proto_SubscriptionResult::APPROVED);
                                        m.set_type(proto_SubscriptionAuth::AUTH_RESPONSE);
                                    },
                                    "30 03 38 02"),
                                golden<proto_SubscriptionAuth>(
                                    "EveryField",
                                    [](auto& m) {
                                        // Fields 1 to 4 are one-character strings written in field
                                        // order. The list in field 5 nests a list which nests a
                                        // subscription, giving 2A 04 0A 02 08 15; PENDING is 2 and
                                        // UPDATE_REQUEST is 9.
                                        m.set_connectionid("c");
                                        m.set_clientexefilepath("p");
                                        m.set_clientexehash("h");
                                        m.set_digitalcertificate("d");
                                        m.mutable_subscriptionlist()->add_subscriptions()->set_messagetype(
                                            21);
                                        m.set_status(proto_SubscriptionResult::PENDING);
                                        m.set_type(proto_SubscriptionAuth::UPDATE_REQUEST);
                                    },
                                    "0A 01 63 12 01 70 1A 01 68 22 01 64 2A 04 0A 02 08 15 30 02 38 09")),
                         CaseName());

// The default action is not written, so the Unknown case is an empty body; START_RECORDING is 1
// and STOP_RECORDING is 2.
INSTANTIATE_TEST_SUITE_P(
    DataVaultAction, GoldenBytesTest,
    Values(
        golden<proto_DataVaultAction>("Unknown", {}, ""),
        golden<proto_DataVaultAction>(
            "StartRecording", [](auto& m) { m.set_action(proto_DataVaultAction::START_RECORDING); }, "08 01"),
        golden<proto_DataVaultAction>(
            "StopRecording", [](auto& m) { m.set_action(proto_DataVaultAction::STOP_RECORDING); }, "08 02")),
    CaseName());

// RECORDING_STOPPED is 3, SUCCESS_NO_ERROR 1 and the session id is field 3 with bytes 61 62 63;
// RECORDING_ERROR is 5 and RECORDING_STOP_NO_PERMISSON_ERROR is 7.
INSTANTIATE_TEST_SUITE_P(DataVaultResult, GoldenBytesTest,
                         Values(golden<proto_DataVaultResult>(
                                    "StoppedWithSession",
                                    [](auto& m) {
                                        m.set_result(proto_DataVaultResult::RECORDING_STOPPED);
                                        m.set_error(proto_DataVaultResult::SUCCESS_NO_ERROR);
                                        m.set_sessionid("abc");
                                    },
                                    "08 03 10 01 1A 03 61 62 63"),
                                golden<proto_DataVaultResult>(
                                    "ErrorWithoutPermission",
                                    [](auto& m) {
                                        m.set_result(proto_DataVaultResult::RECORDING_ERROR);
                                        m.set_error(proto_DataVaultResult::RECORDING_STOP_NO_PERMISSON_ERROR);
                                    },
                                    "08 05 10 07")),
                         CaseName());

// A verdict without its subscription reads the default one, all fields at their defaults.
TEST(AbsentSubscriptionTest, ReadsAsTheDefaultSubscription) {
    // "08 03" carries only the result field, so the subscription field never appears on the wire.
    const auto result = decodeAs<proto_SubscriptionResult>("08 03");
    ASSERT_NE(nullptr, result);
    // has_subscription is false, yet subscription() still returns a default message, so the
    // chained reads below, down to sensorinfo().deviceid().id(), need no null checks and see zero
    // or empty values.
    EXPECT_FALSE(result->has_subscription());
    EXPECT_EQ(0U, result->subscription().messagetype());
    EXPECT_FALSE(result->subscription().has_sensorinfo());
    EXPECT_EQ("", result->subscription().sensorinfo().deviceid().id());
    EXPECT_EQ("", result->subscription().sender());
    EXPECT_EQ("", result->subscription().versionsemantic());
}

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
