/*
 * Holds one process-wide set of services, which install replaces as a whole and the class reset
 * returns to defaults.
 */
#include "ads/mediation/ad_services.hpp"

#include "engine/core/runtime.hpp"

namespace ads {
namespace {

AdServices gServices;
const engine::ClassReset gResetServices([] { gServices = {}; });

}  // namespace

const AdServices& AdServices::current() {
    return gServices;
}

void AdServices::install(AdServices services) {
    gServices = std::move(services);
}

}  // namespace ads
