#pragma once

// The web build's run of the application: the browser drives the frame loop, so
// Application::run hands it the loop and never returns to its caller (the program's state
// stays alive for the page's life). A page going away ends the run at once with endWebRun.

namespace engine {

// Ends the running application now, as a closed window ends the desktop's: the delegate's
// applicationWillTerminate runs before this returns (a hidden page may never run another frame).
// Nothing when no run is going on.
void endWebRun();

// Handles a report of the page's at once, not at the next frame: a hidden page is given no
// frames, and what the game does on going to the background (saving) must happen before the
// browser may stop the page. Nothing when no run is going on.
struct InputEvent;
void handleWebEventNow(const InputEvent& event);

// With true, every frame advances the game by one frame interval whatever time passed, as on
// the desktop's offscreen runs: a scripted run then plays the same however slowly the browser
// hands out frames (a touch lifted the next frame is never a hold). False (the default): the
// game follows the wall clock, as a player needs.
void setWebFrameClock(bool perFrame);

// Frames the loop has run since the run began.
unsigned long long webFramesRun();

}  // namespace engine
