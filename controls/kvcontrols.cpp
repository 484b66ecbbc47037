// Placeholder until the control collection lands.
