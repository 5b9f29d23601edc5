// The settings that KXfindIIS overrides for the length of a run (quiet print levels,
// presolve off, the callback frequency, a maximisation turned into a minimisation)
// and puts back at its end.  Only a value that could be read is written back.
#pragma once

#include "kavor.h"

struct IisResult;

struct IisSavedInt {
  int id = 0;
  int value = 0;
  bool read = false;
};

struct IisSettings {
  // In the order of the restore.
  IisSavedInt ints[14];
  double callbackFreq = 0.0;
  bool callbackFreqRead = false;
  IisSavedInt solveAsLp;  // read only when the run sets it
  bool solveAsLpSet = false;
  bool senseFlipped = false;
  bool objectiveLinearised = false;
};

// Saves and overrides the settings for a run at analysis level nLevel; 0 or the code
// of a failed checked step (the analysis level among them).
int iis_override_settings(KXmodel model, const IisResult *r, int nLevel, int nlpObjNonz,
                          IisSettings *s);
// Puts back what was saved; 0, or 2015 when a call failed.
int iis_restore_settings(KXmodel model, IisSettings *s);
// The saved presolve level, when it was read.
bool iis_saved_lp_prelevel(const IisSettings *s, int *value);
