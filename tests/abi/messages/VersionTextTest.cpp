// The version-text scanners against the regular expressions they replace, over edge cases and a large
// seeded random corpus: any text on which they disagree is a change of what the library accepts.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "abi/messages/VersionText.h"

namespace {

using namespace Qelt::Senvara::Abi;

// The patterns as the library had them, verbatim.
const std::regex& semanticVersionPattern() {
    static const std::regex pattern(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))"
        R"((?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
    return pattern;
}

const std::regex& messageVersionPattern() {
    static const std::regex pattern(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)?$)");
    return pattern;
}

// Pieces that meet the patterns' borders: numbers with and without leading zeros, the separators, the
// literal ":0" group, letters, hyphens and characters outside every class.
const std::vector<std::string> pieces = {
    "0", "1", "9", "00", "01", "10", "255", "007", ".", ".", ".", "-", "-", "+", ":", ":0", "-:0", "a", "Z",
    "alpha", "beta", "rc", "-alpha", "-rc.1", "-0", "-00", "-01", "-0a", "-a-", "+b", "+b.1", "+0", "+01",
    "..", "--", "-.", ".-", " ", "_", "/", "`", "@", "[", "{", std::string(1, '\0'), "\xc3\xa9", "\x80",
    "1.0.0", "1.0.", "0.0.0", "01.0.0", "1.00.0", "1.0.00", "1.2.3", "12.34.56"};

// Random concatenations of pieces, often after a valid start so that the tails get exercised; and
// random short texts over the characters the patterns care about.
std::vector<std::string> randomCorpus(std::size_t count) {
    std::mt19937 generator(20240613);
    std::uniform_int_distribution<std::size_t> pieceIndex(0, pieces.size() - 1);
    std::uniform_int_distribution<int> pieceCount(0, 6);
    std::uniform_int_distribution<int> shape(0, 4);
    std::uniform_int_distribution<int> tailCount(0, 2);
    const std::string alphabet = "0123456789..--++::aZz";
    std::uniform_int_distribution<std::size_t> charIndex(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> textLength(0, 14);

    std::vector<std::string> corpus;
    corpus.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text;
        switch (shape(generator)) {
            case 0:
                text = "1.2.";
                break;
            case 1:
                text = pieces[pieceIndex(generator)] + "." + pieces[pieceIndex(generator)] + ".";
                break;
            case 2:
                for (int length = textLength(generator); length > 0; --length) {
                    text += alphabet[charIndex(generator)];
                }
                corpus.push_back(text);
                continue;
            case 3:
                text = pieces[pieceIndex(generator)] + ".0.0";
                for (int n = tailCount(generator); n > 0; --n) {
                    text += pieces[pieceIndex(generator)];
                }
                corpus.push_back(text);
                continue;
            default:
                break;
        }
        for (int n = pieceCount(generator); n > 0; --n) {
            text += pieces[pieceIndex(generator)];
        }
        corpus.push_back(text);
    }
    return corpus;
}

const std::vector<std::string> edgeCases = {
    "", "1", "1.", "1.0", "1.0.", "1.0.0", "0.0.0", "01.0.0", "1.01.0", "1.0.01", "1.0.00", "1.0.05",
    "1.0.0.0", "1.0.0-", "1.0.0+", "1.0.0-+b", "1.0.0-a+", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0",
    "1.0.0-00", "1.0.0-01", "1.0.0-0a", "1.0.0-a.01", "1.0.0-a..b", "1.0.0-a.", "1.0.0-.a", "1.0.0--",
    "1.0.0---a", "1.0.0-a-b.c-d", "1.0.0+b", "1.0.0+b.c", "1.0.0+b..c", "1.0.0+01", "1.0.0+-", "1.0.0+b+c",
    "1.0.0-a+b", "1.0.0-a+b.01", "1.0.0:0", "1.0.0-:0", "1.0.00:0", "1.0.01:0", "1.0.0:00", "1.0.0-:00",
    "1.0.0::0", "1.0.0a", "1.0.00a", "1.0.01a", "1.0.0a.b", "1.0.0-a:0", "1.0.0 ", " 1.0.0", "1.0.0\n",
    "1.0.0-\xc3\xa9", std::string("1.0.0\0", 6), "1.0.010", "1.0.100", "1.0.1000a", "10.20.30", "255.255.255",
    "1.0.0-" + std::string(250, 'a'), "1.0.0-" + std::string(251, 'a'), "99999999999999999999.0.0"};

void expectSameVerdicts(const std::vector<std::string>& corpus) {
    std::vector<std::string> differences;
    for (const std::string& text : corpus) {
        if (isSemanticVersionText(text) != std::regex_match(text, semanticVersionPattern())) {
            differences.push_back("semantic version: \"" + text + "\"");
        }
        if (isMessageVersionText(text) != std::regex_match(text, messageVersionPattern())) {
            differences.push_back("message version: \"" + text + "\"");
        }
    }
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first: " << differences.front();
}

TEST(VersionTextScanners, AgreeWithThePatternsOnEdgeCases) {
    expectSameVerdicts(edgeCases);
}

TEST(VersionTextScanners, AgreeWithThePatternsOnARandomCorpus) {
    expectSameVerdicts(randomCorpus(100000));
}

// The corpus is worth something only if it reaches both verdicts of both patterns thousands of times.
TEST(VersionTextScanners, RandomCorpusHoldsAcceptedAndRefusedTexts) {
    std::size_t semantic = 0;
    std::size_t message = 0;
    const std::vector<std::string> corpus = randomCorpus(100000);
    for (const std::string& text : corpus) {
        semantic += isSemanticVersionText(text) ? 1 : 0;
        message += isMessageVersionText(text) ? 1 : 0;
    }
    EXPECT_GT(semantic, corpus.size() / 100);
    EXPECT_GT(message, corpus.size() / 100);
    EXPECT_LT(semantic, corpus.size() / 2);
    EXPECT_LT(message, corpus.size() / 2);
}

}  // namespace
