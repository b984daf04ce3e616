// A library for the tests to load.
extern "C" int probeTwice(int value) {
    return 2 * value;
}
