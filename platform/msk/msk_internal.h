// Records behind the handles of our interior-point layer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/msk/msk.h"

struct MskEnv {
  static constexpr int kStreams = 4;
  void *userHandle = nullptr;
  bool initialised = false;
  MSKexitfunc exitFunc = nullptr;
  void *exitHandle = nullptr;
  MSKstreamfunc streamFunc[kStreams] = {};
  void *streamHandle[kStreams] = {};
};

struct MskTask {
  MskEnv *env = nullptr;
  int maxCons = 0;
  int maxVars = 0;
  std::vector<std::pair<std::string, double>> douParams;
};
