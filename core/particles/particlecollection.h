#pragma once
// A fixed pool of equally sized float blocks, each live or free. The live
// list keeps creation order; free blocks are taken from the front of the
// free list and returned at its back. Moving a block between the lists
// never allocates.

#include <cstdint>
#include <list>

using TParticleList = std::list<float*>;

class TParticleCollection {
 public:
  TParticleCollection() = default;
  TParticleCollection(const TParticleCollection&) = delete;
  TParticleCollection& operator=(const TParticleCollection&) = delete;
  virtual ~TParticleCollection() { Clear(); }

  // Frees owned storage and lays out `capacity` blocks of `floatsPerParticle`
  // floats, in `buffer` (borrowed, at least capacity * floatsPerParticle
  // floats) or in a new block; every block starts free. A negative size
  // leaves the collection empty.
  void Allocate(int32_t capacity, int32_t floatsPerParticle, float* buffer = nullptr);
  void Clear();

  int32_t GetCount() const { return liveCount_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetStride() const { return stride_; }
  float* GetStorage() const { return storage_; }
  bool IsBorrowed() const { return borrowed_; }
  const TParticleList& GetLiveList() const { return live_; }
  // For walking the particles and releasing some; blocks move only through
  // TakeFree and Release.
  TParticleList& GetLiveList() { return live_; }
  const TParticleList& GetFreeList() const { return free_; }

  // The front of the free list moved to the back of the live list; null
  // when every block is live.
  float* TakeFree();
  // A live particle (by its position in the live list) back to the end of
  // the free list; gives the next live position.
  TParticleList::iterator Release(TParticleList::iterator live);

 private:
  float* storage_ = nullptr;
  int32_t capacity_ = 0;
  int32_t stride_ = 0;
  bool borrowed_ = false;
  TParticleList live_;
  TParticleList free_;
  int32_t liveCount_ = 0;
};
