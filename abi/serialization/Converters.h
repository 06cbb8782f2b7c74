#pragma once

// Every converter of the system, for code that converts any message class.
#include "abi/serialization/AudioConversion.h"
#include "abi/serialization/ControlConversion.h"
#include "abi/serialization/HeaderConversion.h"
#include "abi/serialization/SensorDataConversion.h"
#include "abi/serialization/TimestampConversion.h"
