// Release of the reformulation's records (see reform_records.h).
#include "nlp/reform/reform_records.h"

// Each release deletes through the owner's pointer and nulls it, so repeating the call does
// nothing.
void lin_free_reduction_record(ReductionRecord **record) {
  if (!record || !*record) return;
  delete *record;
  *record = nullptr;
}

void lin_free_product_table(ProductTable **table) {
  if (!table || !*table) return;
  // ProductTable has no destructor that disposes the generator, so this must precede the delete.
  if ((*table)->generator) KXdisposeRG(&(*table)->generator);
  delete *table;
  *table = nullptr;
}
