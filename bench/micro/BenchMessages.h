#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abi/messages/MotionCameraAudioMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "messaging/frames/RawMessageUtilities.h"

// The measured messages, their frames as the library writes them, and the bare counterparts of the
// library's paths: the generated protocol-buffer classes alone, as an application without the library
// would use them. Defined for CognitiveLoad, HeartRate and CameraImage.
namespace Qelt::Senvara::Bench {

using Abi::CameraImage;
using Abi::CognitiveLoad;
using Abi::HeartRate;
using MessagingSystem::DataView;

// A connection-identifier text as a channel sends it, and the destination of every frame.
inline const std::string senderText = "7f3c2a10-5b8e-4d21-9a6f-0c1e2d3b4a59";
inline const std::string destinationText = "";

// Every field away from its default; the image carries 100 kB.
CognitiveLoad sampleCognitiveLoad();
HeartRate sampleHeartRate();
CameraImage sampleCameraImage();

// The frame the library writes for the message, as bytes.
template <typename T>
std::vector<std::uint8_t> libraryFrame(const T& message);

// Header and body of a frame parsed into the generated classes; false when either does not parse.
template <typename T>
bool bareParse(DataView frame);

// The generated classes filled from the message's fields, then sized and serialized into one frame
// buffer of the library's layout.
template <typename T>
std::unique_ptr<std::uint8_t[]> bareFrame(const T& message, std::size_t& size);

}  // namespace Qelt::Senvara::Bench
