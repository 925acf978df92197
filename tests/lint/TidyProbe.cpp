// A source with one deliberate clang-tidy finding, which lint.clang_tidy
// compiles with the tree's clang-tidy command: the compile must fail for it
// (bugprone-suspicious-string-compare: strcmp's result used as a truth value,
// which is true when the strings differ). Never part of the build.
#include <cstring>

int differentNames(const char* name, const char* other) {
    if (std::strcmp(name, other)) {
        return 1;
    }
    return 0;
}
