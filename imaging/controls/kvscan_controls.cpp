// Placeholder until the viewer controls land.
