// A module that calls a function no library defines.
extern "C" int senvaraTestUndefinedFunction();
extern "C" int senvaraTestCallsUndefinedFunction() {
    return senvaraTestUndefinedFunction();
}
