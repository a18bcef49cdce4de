#pragma once
// An X server for the screenshot tests: a private Xvfb on a free display number (Xvfb picks it
// and reports it through -displayfd), started once per test process and stopped at its end. When
// Xvfb is not installed, an existing DISPLAY is used; with neither, tests skip.

#include <string>

namespace desktop_test {

class VirtualDisplay {
  public:
    // Starts (once) and returns the display; check available().
    static VirtualDisplay& get();
    bool available() const { return available_; }
    const std::string& problem() const { return problem_; }
    ~VirtualDisplay();

  private:
    VirtualDisplay();
    int pid_ = -1;
    bool available_ = false;
    std::string problem_;
};

}  // namespace desktop_test
