package com.picturo.game;

import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, which owns the surface, the input and the native thread that runs
 * SDL_main in libpicturo. The game's native side is initialised once its library is loaded and before
 * SDL starts that thread.
 */
public class PicturoActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_ttf", "SDL2_mixer", "picturo"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // SDLActivity.onCreate loads the libraries and then starts SDL_main on its own thread.
        super.onCreate(savedInstanceState);
        if (!mBrokenLibraries) HostBridge.nativeInit();
    }
}
