/*
 * Implements the block pool. Allocate clears first and fills the free list in address order.
 * TakeFree and Release move single list nodes with splice, so live_ and free_ together hold each
 * block exactly once.
 */
#include "core/particles/particlecollection.h"

#include <cstddef>
#include <iterator>

void TParticleCollection::Allocate(int32_t capacity, int32_t floatsPerParticle, float* buffer) {
  Clear();
  // A capacity of zero also leaves the collection empty.
  if (capacity <= 0 || floatsPerParticle < 0) return;
  capacity_ = capacity;
  // The stride is in bytes: 6 floats give 24.
  stride_ = floatsPerParticle * int32_t(sizeof(float));
  if (buffer) {
    storage_ = buffer;
    borrowed_ = true;
  } else {
    // The extra float keeps storage non-null when floatsPerParticle is 0; every float starts at
    // zero.
    storage_ = new float[size_t(capacity) * size_t(floatsPerParticle) + 1]();
    borrowed_ = false;
  }
  for (int32_t i = 0; i < capacity; ++i) free_.push_back(storage_ + size_t(i) * size_t(floatsPerParticle));
}

void TParticleCollection::Clear() {
  // A borrowed buffer stays with its owner.
  if (!borrowed_) delete[] storage_;
  storage_ = nullptr;
  borrowed_ = false;
  capacity_ = stride_ = liveCount_ = 0;
  live_.clear();
  free_.clear();
}

float* TParticleCollection::TakeFree() {
  if (free_.empty()) return nullptr;
  live_.splice(live_.end(), free_, free_.begin());
  ++liveCount_;
  return live_.back();
}

TParticleList::iterator TParticleCollection::Release(TParticleList::iterator live) {
  auto next = std::next(live);
  // The successor is taken first, because after the splice the iterator belongs to free_.
  free_.splice(free_.end(), live_, live);
  --liveCount_;
  return next;
}
