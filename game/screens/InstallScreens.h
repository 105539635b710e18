#pragma once

// Installs this module's screens into the link tables of the modules below it: the puzzle screen's way
// home, its side menu and the back key that closes the menu. Called once at launch, before the first scene.
void installScreens();
