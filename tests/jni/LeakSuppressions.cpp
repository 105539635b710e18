// The JVM these tests start keeps its own allocations (code blobs, threads, the inflaters that read the
// class path's jars) until the process ends. Under the leak checker those are not ours to report; leaks
// of the game's own code still are, since their stacks run through no JVM library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libz.so\n";
}
