#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/tags/PortfolioTagManager.h"
#include "utils/Singleton.h"

namespace kvi {

void KvTraderApiImplement::initPortfolioTagManager() {
    typedef utils::CManualSingletonT<qzservice::CPortfolioTagManager> Instance;
    if (Instance::instance() != nullptr) {
        return;
    }
    // Two objects starting at once may both get here; the one not installed is freed.
    qzservice::CPortfolioTagManager* manager = new qzservice::CPortfolioTagManager();
    Instance::initInstance(manager);
    if (Instance::instance() != manager) {
        delete manager;
    }
}

}  // namespace kvi
