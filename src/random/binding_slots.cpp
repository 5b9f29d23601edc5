// Host-binding slot tables of samples and random generators.  Neither record can be
// created yet, so no pointer names one.
#include "random/binding_slots.h"

void ***rnd_sample_binding_slots(void *) { return nullptr; }
void ***rnd_generator_binding_slots(void *) { return nullptr; }
