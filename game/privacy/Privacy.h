#pragma once

// Installs the privacy screens into the modules below: the data settings dialog that the base screen
// layer opens on "EVENT_DATA_SETTINGS", and the terms screen that a consent prompt from the host pushes
// over the running screen once the game has started. Called once at launch, before the first scene.
void installPrivacy();
