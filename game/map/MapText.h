#pragma once

// Localized templates of the map ("Levels %d - %d", "... %s ..."): the tables are data, so a
// template is never handed to printf. Each conversion ("%d", "%s", with flags or width) takes
// the next argument in order, "%%" is a percent sign, and a conversion with no argument left
// is dropped.

#include <initializer_list>
#include <string>

namespace vantorelle {

std::string fillMapTemplate(const std::string& format, std::initializer_list<std::string> args);

}  // namespace vantorelle
