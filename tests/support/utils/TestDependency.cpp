// A library that the dependent test module needs but that the loader cannot find.
extern "C" int senvaraTestDependency() {
    return 7;
}
