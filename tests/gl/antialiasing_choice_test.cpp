// The antialiasing the renderer takes for a driver, from the name the driver gives itself.

#include <gtest/gtest.h>

#include "platform/gl/renderer.hpp"

namespace gl {
namespace {

// Each row pairs a driver's name and a requested sample count with the expected choice. The AMD
// row has "LLVM" in its name and still counts as hardware, so that word alone must not mark a
// software rasteriser. Requests for 0 and for 1 sample both end as None.
TEST(AntialiasingChoice, MultisamplingOnARealGpuSmoothedOutlinesOnASoftwareRasteriser) {
    struct Case {
        const char* renderer;
        bool es;
        int samples;
        // Lets a software rasteriser multisample after all: with it, llvmpipe asked for 4 samples
        // gets Multisample with 4 instead of Edges with 1.
        bool multisampleInSoftware;
        Antialiasing method;
        // Stays 1 for Edges and None, whatever was requested; Multisample rows keep the requested
        // number.
        int chosenSamples;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 4, false, Antialiasing::Edges, 1},
        {"softpipe", false, 4, false, Antialiasing::Edges, 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, 4, false, Antialiasing::Multisample, 4},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false, 8, false,
         Antialiasing::Multisample, 8},
        {"Adreno (TM) 640", true, 4, false, Antialiasing::Multisample, 4},
        // OpenGL ES has no smoothed lines: a software ES context draws without.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, 4, false, Antialiasing::None, 1},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 4, true, Antialiasing::Multisample, 4},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 0, false, Antialiasing::None, 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, 0, false, Antialiasing::None, 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, 1, false, Antialiasing::None, 1},
    };
    for (const Case& c : cases) {
        AntialiasingChoice chosen =
            chooseAntialiasing(c.renderer, c.es, c.samples, c.multisampleInSoftware);
        // The ES suffix tells apart llvmpipe rows that share a name and a sample count.
        EXPECT_EQ(chosen.method, c.method) << c.renderer << (c.es ? " ES" : "") << " " << c.samples;
        EXPECT_EQ(chosen.samples, c.chosenSamples) << c.renderer << " " << c.samples;
    }
}

}  // namespace
}  // namespace gl
