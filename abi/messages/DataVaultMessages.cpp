/*
 * Constructs, compares and prints the data-vault recording request and its result. Both default
 * constructors delegate to the full ones, so every enumeration field starts at its UNKNOWN value.
 * toString turns each enumeration into readable text through fixed tables built on first use.
 */
#include "abi/messages/DataVaultMessages.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

DataVaultAction::DataVaultAction() : DataVaultAction(DataVaultActionType::UNKNOWN) {}

DataVaultAction::DataVaultAction(DataVaultActionType action) : action(action) {}

bool DataVaultAction::operator==(const DataVaultAction& other) const {
    return GenericMessage::operator==(other) && action == other.action;
}

std::string DataVaultAction::toString() const {
    static const ValueTexts<DataVaultActionType> actionTexts{
        {DataVaultActionType::UNKNOWN, "Unknown"},
        {DataVaultActionType::START_RECORDING, "Start Recording"},
        {DataVaultActionType::STOP_RECORDING, "Stop Recording"},
    };
    TextForm form;
    // START_RECORDING prints as "Action: Start Recording".
    form << "Action: " << actionTexts(action);
    return form.str();
}

DataVaultResult::DataVaultResult()
    : DataVaultResult(DataVaultResultType::UNKNOWN, DataVaultResultErrorType::UNKNOWN_ERROR, std::string()) {}

DataVaultResult::DataVaultResult(DataVaultResultType result, DataVaultResultErrorType error,
                                 std::string sessionId)
    : result(result), error(error), sessionId(std::move(sessionId)) {}

// other is a named reference here, so MessageClass(other) picks the base copy constructor and the
// header is copied; only sessionId is moved, while result and error are plain values.
DataVaultResult::DataVaultResult(DataVaultResult&& other)
    : MessageClass(other), result(other.result), error(other.error), sessionId(std::move(other.sessionId)) {}

bool DataVaultResult::operator==(const DataVaultResult& other) const {
    return GenericMessage::operator==(other) && result == other.result && error == other.error;
}

std::string DataVaultResult::toString() const {
    static const ValueTexts<DataVaultResultType> resultTexts{
        {DataVaultResultType::UNKNOWN, "Unknown"},
        {DataVaultResultType::RECORDING_STARTED, "Recording Started"},
        {DataVaultResultType::RECORDING_START_REJECTED, "Recording Start Rejected"},
        {DataVaultResultType::RECORDING_STOPPED, "Recording Stopped"},
        {DataVaultResultType::RECORDING_STOP_REJECTED, "Recording Stop Rejected"},
        {DataVaultResultType::RECORDING_ERROR, "Recording Error"},
    };
    // The table has no entry for 2, matching the enumeration, which skips that value.
    static const ValueTexts<DataVaultResultErrorType> errorTexts{
        {DataVaultResultErrorType::UNKNOWN_ERROR, "Unknown error"},
        {DataVaultResultErrorType::SUCCESS_NO_ERROR, "Success"},
        {DataVaultResultErrorType::CONNECTION_FAILED_ERROR, "Connection failed error"},
        {DataVaultResultErrorType::CONNECTION_NEGOTIATING_ERROR, "Connection negotiating error"},
        {DataVaultResultErrorType::RECORDING_HAS_ALREADY_STARTED_ERROR,
         "Recording has already started error"},
        {DataVaultResultErrorType::RECORDING_HAS_NOT_STARTED_ERROR, "Recording has not yet started error"},
        {DataVaultResultErrorType::RECORDING_STOP_NO_PERMISSON_ERROR,
         "Only Recording Requester could stop the recording"},
    };
    TextForm form;
    // For result RECORDING_STARTED, error SUCCESS_NO_ERROR and session "s1" this gives "Result:
    // Recording Started Error: Success SessionId: s1".
    form << "Result: " << resultTexts(result) << " Error: " << errorTexts(error)
         << " SessionId: " << sessionId;
    return form.str();
}

}  // namespace Qelt::Senvara::Abi
