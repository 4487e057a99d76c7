#pragma once

// Texts and links leaving the game through the browser: the clipboard, the share sheet, a tab.

#include <functional>
#include <string>

namespace vantorelle::web {

enum class ShareOutcome { Shared, Copied, Cancelled, Failed };

// Puts the text on the clipboard; `done` runs on the main thread once the browser answers.
void copyText(const std::string& text, std::function<void(bool copied)> done);
// The browser's share sheet where it has one, else the clipboard.
void shareText(const std::string& text, std::function<void(ShareOutcome)> done);
// Opens the address in a new tab; false when the browser refused (a pop-up blocker).
bool openInNewTab(const std::string& url);

}  // namespace vantorelle::web
