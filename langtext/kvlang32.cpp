// Placeholder until the text table lands.
