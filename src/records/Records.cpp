// Placeholder until the record files land.
