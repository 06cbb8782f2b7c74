/*
 * Declares the request that starts or stops a data-vault recording, the result that answers it,
 * and the enumerations both carry. The result pairs an outcome with an error reason and the
 * session it concerns. How they print and compare lives in the source file.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/TextForm.h"

// Starting and stopping a data-vault recording, and the runtime's answer.
namespace Qelt::Senvara::Abi {

enum class DataVaultActionType : std::int32_t {
    UNKNOWN = 0,
    START_RECORDING = 1,
    STOP_RECORDING = 2,
};

class DataVaultAction : public MessageClass<DataVaultAction> {
public:
    static constexpr MessageType messageType = MessageType::DataVaultAction;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    DataVaultAction();
    explicit DataVaultAction(DataVaultActionType action);

    bool operator==(const DataVaultAction& other) const;
    std::string toString() const;

    // No initializer here; the default constructor sets UNKNOWN.
    DataVaultActionType action;
};

enum class DataVaultResultType : std::int32_t {
    UNKNOWN = 0,
    RECORDING_STARTED = 1,
    RECORDING_START_REJECTED = 2,
    RECORDING_STOPPED = 3,
    RECORDING_STOP_REJECTED = 4,
    RECORDING_ERROR = 5,
};

enum class DataVaultResultErrorType : std::int32_t {
    UNKNOWN_ERROR = 0,
    SUCCESS_NO_ERROR = 1,
    // No enumerator has the value 2; numbering continues at 3.
    CONNECTION_FAILED_ERROR = 3,
    CONNECTION_NEGOTIATING_ERROR = 4,
    RECORDING_HAS_ALREADY_STARTED_ERROR = 5,
    RECORDING_HAS_NOT_STARTED_ERROR = 6,
    RECORDING_STOP_NO_PERMISSON_ERROR = 7,
};

class DataVaultResult : public MessageClass<DataVaultResult> {
public:
    static constexpr MessageType messageType = MessageType::DataVaultResult;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    DataVaultResult();
    DataVaultResult(DataVaultResultType result, DataVaultResultErrorType error, std::string sessionId);
    // Copies keep the header as well as every field, session id included.
    DataVaultResult(const DataVaultResult&) = default;
    // Keeps the carried version and moves the session id.
    DataVaultResult(DataVaultResult&& other);
    DataVaultResult& operator=(const DataVaultResult&) = default;

    // The session id takes no part.
    bool operator==(const DataVaultResult& other) const;
    std::string toString() const;

    // Through the default constructor the two enumeration fields start as UNKNOWN and
    // UNKNOWN_ERROR.
    DataVaultResultType result;
    DataVaultResultErrorType error;
    std::string sessionId;  // the recording session the runtime reports
};

SENVARA_STREAM_TO_STRING(DataVaultAction)
SENVARA_STREAM_TO_STRING(DataVaultResult)

}  // namespace Qelt::Senvara::Abi
