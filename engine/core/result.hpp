#pragma once
// What an operation that can fail gives back: a value, or the reason it has none. Platform calls
// that may fail on a phone (a bridge step, an SDK answer) report this way, so the caller logs the
// reason where it decides what to use instead.

#include <optional>
#include <string>
#include <utility>

namespace engine {

template <typename T>
class Result {
  public:
    static Result success(T value) { return Result(std::move(value), {}); }
    static Result failure(std::string reason) { return Result(std::nullopt, std::move(reason)); }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    // Why there is no value; empty when there is one.
    const std::string& error() const { return error_; }

  private:
    Result(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

}  // namespace engine
