/*
 * Tests message classes whose equality or moves behave beyond the generic per-class checks. They
 * show which fields equality leaves out, what a move keeps or resets, and how a connection query
 * stores an identifier. Each test builds messages directly and compares fields or the result of
 * ==.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "abi/messages/MessageClassList.h"

// Connection, data-vault, authorization and test messages: what their equality leaves out, and their
// moves.
namespace {

using namespace Qelt::Senvara::Abi;

// Used only to build ConnectionIdentifier values for the query test.
const std::string someUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(ConnectionInfoQuery, HoldsTheIdentifiersText) {
    ConnectionInfoQuery query;
    EXPECT_EQ(query.getRequestedConnectionInfo(), "");

    query.setRequestedConnectionInfo(ConnectionIdentifier("c1", someUuid));
    // The identifier is stored as text: the name, an underscore, then the UUID. A query built from
    // that joined text equals one built from the two parts.
    EXPECT_EQ(query.getRequestedConnectionInfo(), "c1_" + someUuid);
    EXPECT_EQ(query, ConnectionInfoQuery(ConnectionIdentifier("c1_" + someUuid)));
}

TEST(DataVaultResult, SessionIdTakesNoPartInEquality) {
    const DataVaultResult first(DataVaultResultType::RECORDING_STOPPED,
                                DataVaultResultErrorType::SUCCESS_NO_ERROR, "s1");
    const DataVaultResult second(DataVaultResultType::RECORDING_STOPPED,
                                 DataVaultResultErrorType::SUCCESS_NO_ERROR, "s2");
    // Only sessionId differs, yet the two results compare equal.
    EXPECT_TRUE(first == second);
}

TEST(DataVaultResult, MoveKeepsTheCarriedVersionAndTakesTheSessionId) {
    DataVaultResult source(DataVaultResultType::RECORDING_ERROR,
                           DataVaultResultErrorType::CONNECTION_FAILED_ERROR,
                           "a session id long enough to live on the heap");
    source.setVersion(MessageVersion("2.0.0"));

    // The move keeps the carried version "2.0.0" and every field, unlike TestPackage's move below.
    const DataVaultResult moved(std::move(source));
    EXPECT_EQ(moved.getVersion().toString(), "2.0.0");
    EXPECT_EQ(moved.result, DataVaultResultType::RECORDING_ERROR);
    EXPECT_EQ(moved.error, DataVaultResultErrorType::CONNECTION_FAILED_ERROR);
    EXPECT_EQ(moved.sessionId, "a session id long enough to live on the heap");
}

TEST(TestPackage, MoveGivesTheClassVersionAndEmptiesTheSource) {
    TestPackage source;
    source.collection = {1, 2, 3};
    source.setVersion(MessageVersion("2.0.0"));

    // TestPackage's move resets the carried version to the class version 1.0.0 and leaves the
    // source's collection empty.
    const TestPackage moved(std::move(source));
    EXPECT_EQ(moved.getVersion().toString(), "1.0.0");
    EXPECT_EQ(moved.collection, (std::vector<std::uint32_t>{1, 2, 3}));
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is part of the class's contract
    EXPECT_TRUE(source.collection.empty());
}

TEST(SubscriptionAuth, EmbeddedListCountsByItsSubscriptionsOnly) {
    SubscriptionAuth first;
    first.connectionId = "c1";
    first.subscriptionList.getSubscriptions().push_back(Subscription::forType<CognitiveLoad>());
    SubscriptionAuth second(first);
    // The copies differ only in the embedded list's carried version, which the comparison ignores;
    // an extra subscription makes them unequal.
    second.subscriptionList.setVersion(MessageVersion("1.0.1"));
    EXPECT_TRUE(first == second);

    second.subscriptionList.getSubscriptions().push_back(Subscription::forType<HeartRate>());
    EXPECT_FALSE(first == second);
}

TEST(SubscriptionAuth, EveryTextFieldCounts) {
    const SubscriptionAuth original;
    // Each text field is changed alone on a fresh copy, so each must count in ==; status is then
    // checked the same way.
    for (std::string SubscriptionAuth::*field :
         {&SubscriptionAuth::connectionId, &SubscriptionAuth::clientExeFilePath,
          &SubscriptionAuth::clientExeHash, &SubscriptionAuth::digitalCertificate}) {
        SubscriptionAuth changed(original);
        changed.*field = "x";
        EXPECT_FALSE(changed == original);
    }
    SubscriptionAuth otherStatus(original);
    otherStatus.status = SubscriptionResultType::APPROVED;
    EXPECT_FALSE(otherStatus == original);
}

}  // namespace
