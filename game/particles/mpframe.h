#pragma once
// The pictures of one particle type (a frame list) and the frames that draw
// its particles as quads into the shared batch.

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/fxlib/magicapi.h"

class MP_Manager;
class MP_FrameList;

class MP_Frame {
 public:
  explicit MP_Frame(MP_FrameList* list) : list_(list) {}
  virtual ~MP_Frame() = default;
  virtual void SetTexture(const MAGIC_TEXTURE* record);
  virtual void BeginDraw() {}
  virtual void EndDraw() {}
  virtual void Draw(const MAGIC_PARTICLE* particle) = 0;
  virtual void SetIntense(bool intensive) = 0;

  const MAGIC_TEXTURE* GetRecord() const { return hasRecord_ ? &record_ : nullptr; }
  MP_FrameList* GetList() const { return list_; }

 protected:
  MP_FrameList* list_;
  // A copy: the library's record lives only as long as the emitter it was
  // read from, while a duplicate of that emitter keeps drawing with this list.
  MAGIC_TEXTURE record_;
  bool hasRecord_ = false;
};

class MP_Frame_WRAP : public MP_Frame {
 public:
  using MP_Frame::MP_Frame;
  void SetTexture(const MAGIC_TEXTURE* record) override;
  void BeginDraw() override;
  void EndDraw() override;
  void Draw(const MAGIC_PARTICLE* particle) override;
  void SetIntense(bool intensive) override;
};

class MP_FrameList {
 public:
  explicit MP_FrameList(MP_Manager* manager) : manager_(manager) {}
  virtual ~MP_FrameList() = default;

  MP_Frame* AddFrame();
  int32_t GetFrameCount() const { return static_cast<int32_t>(frames_.size()); }
  MP_Frame* GetFrame(int32_t index) const {
    return index >= 0 && index < GetFrameCount() ? frames_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  MP_Manager* GetManager() const { return manager_; }
  int32_t atlasIndex = -1;

 private:
  MP_Manager* manager_;
  std::vector<std::unique_ptr<MP_Frame>> frames_;
};
