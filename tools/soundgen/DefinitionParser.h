#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/soundgen/Definition.h"

namespace soundgen {

// A definition that cannot be read; the message names the file and the field at fault.
class DefinitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a sound definition: JSON with // and /* */ comments allowed. Every key is checked, so
// a misspelt one is an error rather than a silent default. `name` labels error messages and
// becomes Definition::name.
Definition parseDefinition(std::string_view text, const std::string& name);

// Reads the file; the name is the file name without its extension.
Definition loadDefinition(const std::filesystem::path& path);

}  // namespace soundgen
