/*
 * Appends a checksum trailer to a document and later splits it off again, returning views into the
 * caller's bytes.
 */
#include "engine/storage/Seal.h"

#include "engine/storage/Hex.h"

namespace engine {

namespace {

constexpr std::string_view kSealStart = "<!-- check ";
constexpr std::string_view kSealEnd = " -->\n";

}  // namespace

std::string sealed(std::string document) {
    const std::string sum = fnv1a64Hex(document);
    document.append(kSealStart).append(sum).append(kSealEnd);
    return document;
}

Unsealed unseal(std::string_view bytes) {
    // Searching from the end skips the same marker inside the document.
    const std::size_t seal = bytes.rfind(kSealStart);
    if (seal == std::string_view::npos) {
        return {Unsealed::State::Unsealed, bytes};
    }
    const std::string_view document = bytes.substr(0, seal);
    const std::string_view tail = bytes.substr(seal + kSealStart.size());
    const std::string sum = fnv1a64Hex(document);
    // A tail shorter than the sum fails the first test, so the second substr cannot throw.
    if (tail.substr(0, sum.size()) != sum || tail.substr(sum.size()) != kSealEnd) {
        return {};
    }
    return {Unsealed::State::Sealed, document};
}

}  // namespace engine
