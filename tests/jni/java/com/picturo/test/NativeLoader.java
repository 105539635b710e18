package com.picturo.test;

/**
 * Loads the game library from Java code on the application class path, so that the host bridge class
 * (loaded by the same class loader) finds its native methods in it.
 */
public final class NativeLoader {
    private NativeLoader() {}

    public static void load(String path) {
        System.load(path);
    }
}
