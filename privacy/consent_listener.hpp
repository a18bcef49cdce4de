#pragma once
// An ad network that keeps the user's consent answer inside its SDK, and so must be told again
// as soon as the answer changes. The networks that read the stored answer each time they build a
// request need nothing of this. The consent popup tells every adapter of the registry that is
// one, on the main thread, right after it has stored a new answer.

namespace privacy {

class ConsentListener {
  public:
    // The stored answer may have changed: read it and tell the SDK if it is not what it was told.
    virtual void consentChanged() = 0;

  protected:
    ~ConsentListener() = default;
};

}  // namespace privacy
