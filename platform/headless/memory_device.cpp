/*
 * Sets both sides of the in-memory screen in one call.
 */
#include "platform/headless/memory_device.hpp"

namespace headless {

void MemoryDevice::setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

}  // namespace headless
