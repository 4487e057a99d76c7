#pragma once

// Localized texts with placeholders ("Level %d"): the translations are data, so they are never
// handed to printf as a format. Each conversion ("%d", "%s", "%u", with any flags or width)
// takes the next argument's text in order; "%%" is a percent sign; a conversion without an
// argument left is dropped.

#include <initializer_list>
#include <string>

namespace vantorelle {

std::string formatLocalized(const std::string& format, std::initializer_list<std::string> args);

}  // namespace vantorelle
