// Host-binding slot tables of samples and random generators: each record keeps a
// table of 100 pointer-sized slots, made zeroed on the first store.
#pragma once

// Address of the record's table pointer, or null when the pointer names no record.
void ***rnd_sample_binding_slots(void *sample);
void ***rnd_generator_binding_slots(void *generator);
