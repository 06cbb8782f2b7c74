// A module for the dynamic linker's tests.
extern "C" int senvaraTestEntry() {
    return 42;
}
