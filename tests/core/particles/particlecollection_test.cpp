// The particle pool: layout, the order of the live and free lists, and who
// owns the storage.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "core/particles/particlecollection.h"

namespace {

std::vector<float*> Items(const TParticleList& list) { return {list.begin(), list.end()}; }

TEST(ParticleCollection, BlocksStartFreeInStorageOrder) {
  TParticleCollection c;
  c.Allocate(3, 5);
  EXPECT_EQ(c.GetCapacity(), 3);
  EXPECT_EQ(c.GetStride(), 20);
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_FALSE(c.IsBorrowed());
  float* s = c.GetStorage();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Items(c.GetFreeList()), (std::vector<float*>{s, s + 5, s + 10}));
  EXPECT_TRUE(c.GetLiveList().empty());
}

TEST(ParticleCollection, TakenFromTheFrontReturnedAtTheBack) {
  std::vector<float> buffer(4 * 2);
  float* s = buffer.data();
  TParticleCollection c;
  c.Allocate(4, 2, s);
  EXPECT_TRUE(c.IsBorrowed());
  EXPECT_EQ(c.TakeFree(), s);
  EXPECT_EQ(c.TakeFree(), s + 2);
  EXPECT_EQ(c.TakeFree(), s + 4);
  EXPECT_EQ(c.GetCount(), 3);
  EXPECT_EQ(Items(c.GetLiveList()), (std::vector<float*>{s, s + 2, s + 4}));

  // Release the middle one: the live list keeps creation order.
  auto it = std::next(c.GetLiveList().begin());
  auto next = c.Release(it);
  EXPECT_EQ(*next, s + 4);
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(Items(c.GetLiveList()), (std::vector<float*>{s, s + 4}));
  EXPECT_EQ(Items(c.GetFreeList()), (std::vector<float*>{s + 6, s + 2}));

  // The freed block is reused after the ones that were free before it.
  EXPECT_EQ(c.TakeFree(), s + 6);
  EXPECT_EQ(c.TakeFree(), s + 2);
  EXPECT_EQ(c.TakeFree(), nullptr);
  EXPECT_EQ(c.GetCount(), 4);
  EXPECT_EQ(Items(c.GetLiveList()), (std::vector<float*>{s, s + 4, s + 6, s + 2}));
}

TEST(ParticleCollection, AllocateAndClearStartOver) {
  TParticleCollection c;
  c.Allocate(2, 3);
  c.TakeFree();
  std::vector<float> buffer(10 * 3);
  c.Allocate(10, 3, buffer.data());  // frees the owned block (the leak checker sees it)
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetFreeList().size(), 10u);
  c.Clear();
  EXPECT_EQ(c.GetCapacity(), 0);
  EXPECT_EQ(c.GetStride(), 0);
  EXPECT_EQ(c.GetStorage(), nullptr);
  EXPECT_TRUE(c.GetFreeList().empty());
  EXPECT_EQ(buffer.size(), 30u);  // borrowed storage is left alone
  for (int bad : {0, -4}) {
    c.Allocate(bad, 3);
    EXPECT_EQ(c.GetCapacity(), 0);
    EXPECT_EQ(c.TakeFree(), nullptr);
  }
}

}  // namespace
