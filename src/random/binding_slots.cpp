// Host-binding slot tables of samples and random generators: the address of the
// record's table pointer, which the record frees with itself.
#include "random/binding_slots.h"

#include "random/rg.h"
#include "random/samp.h"

void ***rnd_sample_binding_slots(void *sample) {
  return sample ? &static_cast<KXsampRec *>(sample)->binding_slots : nullptr;
}

void ***rnd_generator_binding_slots(void *generator) {
  return generator ? &static_cast<KXrgRec *>(generator)->binding_slots : nullptr;
}
