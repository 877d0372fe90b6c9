// Filled in by the interface toolkit work.
