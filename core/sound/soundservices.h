// What the sound system needs of its neighbours, in one place: the process's
// sound manager, the display's low-memory path, file access and the
// platform's hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TSoundManager;

// The process's sound manager, or null before sound start-up and after it ends.
TSoundManager* GetCurrentSoundManager();
void SetCurrentSoundManager(TSoundManager* manager);

// Hands an out-of-video-memory result to the display's low-memory path.
void SoundOutOfVideoMemory();

struct TPlatformServices;
// The platform's hooks for making, starting and deleting the sound manager
// and for registering the Ogg data source and the sound asset loader.
void InstallSoundServices(TPlatformServices& services);

// A file opened for binary reading through the file layer.
class TSoundFile {
 public:
  virtual ~TSoundFile() = default;
  // Bytes read, 0 at the end or on error.
  virtual uint32_t Read(void* buffer, uint32_t bytes) = 0;
  // origin: 0 current, 1 start, 2 end. False when the position would be invalid.
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t GetLength() = 0;
};

std::unique_ptr<TSoundFile> OpenSoundFile(const std::string& path);
bool SoundFileExists(const std::string& path);

