#pragma once
// The base of every ad-network adapter: a component of its own object (which survives scene
// loads) that keeps the adapter contract. Each adapter sets its three values when its object
// wakes.

#include <string>

#include "ads/mediation/in_controlador_red.hpp"
#include "engine/core/component.hpp"

namespace ads {

class InControladorRedParent : public engine::Component, public InControladorRed {
  public:
    const std::string& getRed() const { return red; }

    // The network key waterfalls name this adapter by ("Admob", "Unity", "Nuestra"); matched
    // without regard to letter case.
    std::string red = "unknown";
    // The network's name as the consent popup shows it.
    std::string nombrePublico = "unknown";
    // The address of the network's ad-policy page.
    std::string linkPoliticas = "unknown";
};

}  // namespace ads
