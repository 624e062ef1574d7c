// A small host of the core utilities. It stands in for the sample trading host
// until the API exists: it shows that the library's foundation links and runs.
#include <iostream>

#include "utils/bson.h"

int main() {
    bson::BSONObjBuilder b;
    b.append("ErrorID", 0);
    b.append("ErrorMsg", "");
    std::cout << b.obj().jsonString() << std::endl;
    return 0;
}
