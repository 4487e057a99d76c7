#pragma once

#include <string>
#include <string_view>

namespace engine {

// The seal that ends a stored plist: an XML comment holding a checksum of the bytes before it,
// which plist readers skip, so a sealed file still reads where seals are unknown. It shows a
// cut-short or damaged copy; it is no defence against anyone who means it.
std::string sealed(std::string document);

// A file's bytes as read back: sealed and intact (the document without its seal), without a
// seal (the whole bytes), or a seal that does not match what it covers.
struct Unsealed {
    enum class State { Sealed, Unsealed, Broken } state = State::Broken;
    std::string_view document;
};
Unsealed unseal(std::string_view bytes);

}  // namespace engine
