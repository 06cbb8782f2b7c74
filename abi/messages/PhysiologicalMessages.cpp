/*
 * Gives the physiological samples equality and text. Each isEqual asks asSameClass for the other
 * object as the same class, treats null as unequal, then compares the sample's fields exactly.
 * Each toString collects its text in a TextForm. The PPG frame and the input features begin their
 * text with the text of a base class.
 */
#include "abi/messages/PhysiologicalMessages.h"

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

bool HeartRate::isEqual(const DomainData& other) const {
    const HeartRate* that = asSameClass(*this, other);
    return that != nullptr && rate == that->rate;
}

std::string HeartRate::toString() const {
    TextForm form;
    form << "Heart Rate: (" << rate << ")";
    return form.str();
}

bool HeartRateVariability::isEqual(const DomainData& other) const {
    const HeartRateVariability* that = asSameClass(*this, other);
    // Both statistics are compared as exact floats, so NaN in either makes two samples unequal.
    return that != nullptr && sdnn == that->sdnn && rmssd == that->rmssd;
}

std::string HeartRateVariability::toString() const {
    TextForm form;
    form << "Heart Rate Variability: ("
         << "sdnn " << sdnn << ", rmssd " << rmssd << ")";
    return form.str();
}

PPG::PPG(const std::vector<std::uint32_t>& values) : values(values) {}

bool PPG::isEqual(const DomainData& other) const {
    const PPG* that = asSameClass(*this, other);
    // Vector equality: length, order and every value must match.
    return that != nullptr && values == that->values;
}

std::string PPG::toString() const {
    TextForm form;
    form << "PPG: [" << joined(values, ", ") << "]";
    return form.str();
}

PPGFrame::PPGFrame(const std::vector<std::uint32_t>& ledCurrents) : ledCurrents(ledCurrents) {}

std::string PPGFrame::toString() const {
    TextForm form;
    // The base frame's text comes first and the currents follow, so a default-built frame prints
    // the single current 0 from its member initializer.
    form << DataFrame<PPG>::toString() << "LEDCurrents: [" << eachFollowedBy(ledCurrents, " ") << "] ";
    return form.str();
}

bool CognitiveLoad::isEqual(const DomainData& other) const {
    const CognitiveLoad* that = asSameClass(*this, other);
    // All five fields count, including dataState and both timestamps, which toString does not
    // print.
    return that != nullptr && cognitiveLoad == that->cognitiveLoad &&
           standardDeviation == that->standardDeviation && dataState == that->dataState &&
           startDataCollectTime == that->startDataCollectTime &&
           endDataCollectTime == that->endDataCollectTime;
}

std::string CognitiveLoad::toString() const {
    TextForm form;
    form << "CognitiveLoad: (Prediction: " << cognitiveLoad << ", Standard Deviation: " << standardDeviation
         << ", Message Version: " << getVersion().toString() << ")";
    return form.str();
}

bool NDimArrayFloat::operator==(const NDimArrayFloat& other) const {
    // The same values under different extents are unequal: shapes {2, 3} and {3, 2} over the same
    // six values differ.
    return shapes == other.shapes && valuesFlat == other.valuesFlat;
}

std::string NDimArrayFloat::toString() const {
    TextForm form;
    form << "shapes: " << eachFollowedBy(shapes, " ") << "valuesFlat" << eachFollowedBy(valuesFlat, " ");
    return form.str();
}

bool CognitiveLoadInputFeature::isEqual(const DomainData& other) const {
    const CognitiveLoadInputFeature* that = asSameClass(*this, other);
    return that != nullptr && dataState == that->dataState &&
           startDataCollectTime == that->startDataCollectTime &&
           endDataCollectTime == that->endDataCollectTime && features == that->features &&
           targetModel == that->targetModel;
}

std::string CognitiveLoadInputFeature::toString() const {
    // Built on the first call and reused by every later one.
    static const ValueTexts<TargetModel> targetModelNames{
        {TargetModel::UNKNOWN, "Unknown"},
        {TargetModel::EYE_TRACKING, "Eye_Tracking"},
        {TargetModel::EYE_TRACKING_PPG, "Eye_Tracking_PPG"},
    };
    TextForm form;
    // Only the flat feature values are printed; the shapes, dataState and collection times are
    // left out.
    form << DomainData::toString() << " "
         << "Cognitive Load Input Feature: [" << joined(features.valuesFlat, ", ") << "] "
         << "Cognitive Load Target Model: " << targetModelNames(targetModel);
    return form.str();
}

}  // namespace Qelt::Senvara::Abi
