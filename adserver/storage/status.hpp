#pragma once
// What an operation without a value gives back: that it worked, or why not. It reads like
// engine::Result, which the operations that do produce a value return, so a caller checks both
// the same way and logs the reason where it decides what to answer instead.

#include <string>
#include <utility>

namespace adserver {

class [[nodiscard]] Status {
  public:
    static Status success() { return Status(true, {}); }
    static Status failure(std::string reason) { return Status(false, std::move(reason)); }

    bool ok() const { return ok_; }
    // Why it failed; empty when it worked.
    const std::string& error() const { return error_; }

  private:
    Status(bool ok, std::string error) : ok_(ok), error_(std::move(error)) {}
    bool ok_;
    std::string error_;
};

}  // namespace adserver
