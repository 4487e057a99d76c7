#pragma once

namespace vantorelle {

// Connects the screens that live in different folders and so cannot name each other: the level
// map opens the play scene, the settings popup and the rate prompt; the popups of the play
// scene lead back to the map. Called by the launch, before the first scene is built.
void connectSceneFlow();

}  // namespace vantorelle
