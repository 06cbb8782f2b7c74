// A module whose dependency the loader cannot find.
extern "C" int senvaraTestDependency();
extern "C" int senvaraTestDependentEntry() {
    return senvaraTestDependency();
}
