#pragma once
// Counts the allocations this thread makes through operator new while a count is open, for
// tests that a hot path allocates nothing. The test binary that links allocation_count.cpp has
// every form of operator new and delete replaced by ones on malloc and free.

namespace engine {

class AllocationCount {
  public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations since the count was opened.
    long allocations() const;

  private:
    long outer_;  // the count this one interrupted (-1: none)
};

}  // namespace engine
