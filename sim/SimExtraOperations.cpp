// Operations of the simulated server that live outside SimServer.cpp, each
// installed through SimServer::setHandler when a server is made.
#include "sim/SimServer.h"

namespace sim {

void installExtraOperations(SimServer& /*server*/) {}

}  // namespace sim
