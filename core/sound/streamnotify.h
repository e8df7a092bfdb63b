// The receiver of a stream's end.
#pragma once

class TSoundStream;

class TStreamNotify {
 public:
  virtual ~TStreamNotify() = default;
  virtual void OnStreamFinished(TSoundStream* stream) = 0;
};
