// Placeholder until the imaging core lands.
