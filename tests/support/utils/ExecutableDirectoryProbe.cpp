// Prints the directory that the file helper finds for this executable, so a test can run a copy of
// this program from any place.
#include <iostream>

#include "support/utils/FileHelper.h"
#include "support/utils/TextHelpers.h"

int main() {
    using namespace Qelt::Senvara::Utils;
    std::cout << toNarrowString(FileHelper().getExecutableDirectory());
    return 0;
}
